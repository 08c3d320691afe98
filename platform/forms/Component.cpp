/*
 * Registers a component with its form on construction and unregisters it on destruction, except
 * for a form, which does not unregister from itself.
 */
#include "platform/forms/Component.h"

#include "platform/forms/Form.h"

namespace forms {

Component::Component(Form* form, std::string name) : form_(form), name_(std::move(name)) {
    if (form_) form_->registerComponent(this);
}

Component::~Component() {
    if (form_ && form_ != this) form_->unregisterComponent(this);
}

}  // namespace forms
