#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "platform/forms/Component.h"
#include "platform/forms/Types.h"

namespace db {
class ConversionError;
}

namespace forms {

class LangDispatcher;

// Languages as the host numbers them.
enum Language { Portuguese = 1, Spanish = 2, English = 3 };
inline constexpr int kLanguageCount = 3;

// What an entry of a translation table replaces.
enum class TranslatedProp { Caption, Hint, Text, Items };

// A form's translation table: one row per component property or named text, one column per
// language. An empty cell keeps the Portuguese text.
class Translator : public Component {
  public:
    using Texts = std::array<std::string, kLanguageCount>;  // Portuguese, Spanish, English

    Translator(Form* form, std::string name);
    ~Translator() override;

    void add(std::string component, TranslatedProp prop, Texts texts);
    // Named texts used in code (messages, report titles): `text("IDS_0")`.
    void addText(std::string id, Texts texts);
    std::string text(std::string_view id) const;

    // Registers with the dispatcher and takes its active language now.
    void setDispatcher(LangDispatcher* dispatcher);
    LangDispatcher* dispatcher() const { return dispatcher_; }
    int language() const { return language_; }
    // Replaces the texts of the form's components by the given language's column.
    void translate(int language);

  private:
    struct Entry {
        std::string component;
        TranslatedProp prop;
        Texts texts;
    };
    static const std::string& pick(const Texts& texts, int language);

    std::vector<Entry> entries_;
    std::vector<std::pair<std::string, Texts>> strings_;
    LangDispatcher* dispatcher_ = nullptr;
    int language_ = Portuguese;
};

// Switches every registered form between the three languages at once, and keeps the words of
// the message boxes for each language.
class LangDispatcher {
  public:
    LangDispatcher();
    ~LangDispatcher();
    LangDispatcher(const LangDispatcher&) = delete;
    LangDispatcher& operator=(const LangDispatcher&) = delete;

    int activeLanguage() const { return active_; }
    // 1 to 3 switch every registered form; another number is kept as the active language but
    // leaves every text in the language it was in.
    void setActiveLanguage(int language);
    static const char* languageName(int language);

    void registerTranslator(Translator* translator);
    void unregisterTranslator(Translator* translator);
    int translatorCount() const { return static_cast<int>(translators_.size()); }

    // Message box words of the active language.
    std::string buttonWord(ModalResult result) const;
    std::string messageTitle(MessageKind kind) const;
    // The engine's message for a value that did not convert, in the active language.
    std::string conversionMessage(const db::ConversionError& error) const;

  private:
    int active_ = Portuguese;
    int texts_ = Portuguese;  // the language the texts are in: the last valid active one
    std::vector<Translator*> translators_;
};

}  // namespace forms
