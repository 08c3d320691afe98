#pragma once

#include <string>

namespace forms {

class Form;

// Anything a form owns under a name: controls, menus, menu items, grid columns, data sources.
// Names are those the system gives them ("B_Novo", "DBEdit2") and are unique within a form.
class Component {
  public:
    Component(Form* form, std::string name);
    virtual ~Component();
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    const std::string& name() const { return name_; }
    Form* form() const { return form_; }
    int tag = 0;

  protected:
    Form* form_;

  private:
    std::string name_;
};

}  // namespace forms
