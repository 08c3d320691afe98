#pragma once

#include <map>
#include <string>

// The grid and editor toolkit's own texts in another language, from a file of ours:
//
//   [0]                     one section per language, numbered from 0
//   GridNoData=<Sem dados>  KEY=text lines; keys are the toolkit's text names
//   [1]
//   GridNoData=<No data>
//
// Lines starting with ';' are comments. The file is optional; the toolkit keeps its built-in
// texts for every key the selected section does not give.
class ToolkitLocalizer {
  public:
    void loadFromFile(const std::string& path);  // raises when the file cannot be read
    void setLanguageIndex(int index) { index_ = index; }
    void setActive(bool active) { active_ = active; }
    bool active() const { return active_; }
    int languageIndex() const { return index_; }
    // The text of the selected language for `key`, or `builtIn` when inactive or not given.
    std::string text(const std::string& key, const std::string& builtIn) const;

  private:
    std::map<int, std::map<std::string, std::string>> sections_;
    int index_ = 0;
    bool active_ = false;
};
