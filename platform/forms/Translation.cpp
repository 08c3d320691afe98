/*
 * Keeps per-form translation tables and pushes one language to every registered form at a time. A
 * Translator attaches itself to its form on construction, and setDispatcher registers it with a
 * LangDispatcher, which translates it at once. LangDispatcher::setActiveLanguage then calls
 * translate on each translator. translate looks up each entry's component by name on the form,
 * picks the language's column and applies it according to the component's type. Each side detaches
 * the other on destruction, so neither keeps a dangling pointer. The dispatcher also supplies the
 * message-box words and the conversion error texts in the current language.
 */
#include "platform/forms/Translation.h"

#include <algorithm>

#include "platform/db/ConversionError.h"
#include "platform/db/Error.h"
#include "platform/db/Text.h"
#include "platform/forms/Controls.h"
#include "platform/forms/Form.h"
#include "platform/forms/Grid.h"
#include "platform/forms/Menu.h"

namespace forms {

namespace {

// Splits on '\n' only and keeps empty pieces: "a\n\nb" gives {"a", "", "b"}, a trailing newline
// gives a trailing empty item, and "" gives one empty item.
std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> out;
    size_t start = 0;
    for (;;) {
        size_t nl = text.find('\n', start);
        out.push_back(text.substr(start, nl == std::string::npos ? std::string::npos : nl - start));
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    return out;
}

// Menu items and grid columns take only Caption, and other controls take all four properties.
// Items is applied only to radio groups and combo boxes, and components of any other kind are left
// unchanged.
void apply(Component& c, TranslatedProp prop, const std::string& text) {
    if (auto* item = dynamic_cast<MenuItem*>(&c)) {
        if (prop == TranslatedProp::Caption) item->setCaption(text);
        return;
    }
    if (auto* column = dynamic_cast<GridColumn*>(&c)) {
        if (prop == TranslatedProp::Caption) column->setCaption(text);
        return;
    }
    auto* control = dynamic_cast<Control*>(&c);
    if (!control) return;
    switch (prop) {
        case TranslatedProp::Caption: control->setCaption(text); break;
        case TranslatedProp::Hint: control->setHint(text); break;
        case TranslatedProp::Text: control->setText(text); break;
        case TranslatedProp::Items:
            if (auto* radio = dynamic_cast<RadioGroup*>(control)) radio->setItems(splitLines(text));
            if (auto* combo = dynamic_cast<ComboBox*>(control)) combo->setItems(splitLines(text));
            break;
    }
}

}  // namespace

Translator::Translator(Form* form, std::string name) : Component(form, std::move(name)) {
    if (form) form->setTranslator(this);
}

Translator::~Translator() {
    if (dispatcher_) dispatcher_->unregisterTranslator(this);
    // Clears the form's pointer only while it still points here, so a translator set on the form
    // later is not lost.
    if (form_ && form_->translator() == this) form_->setTranslator(nullptr);
}

void Translator::add(std::string component, TranslatedProp prop, Texts texts) {
    entries_.push_back({std::move(component), prop, std::move(texts)});
}

void Translator::addText(std::string id, Texts texts) {
    strings_.emplace_back(std::move(id), std::move(texts));
}

const std::string& Translator::pick(const Texts& texts, int language) {
    // Languages are 1-based, and a number outside 1 to 3 makes at() throw std::out_of_range. An
    // empty cell falls back to column 0, the Portuguese text.
    const std::string& cell = texts.at(static_cast<size_t>(language - 1));
    return cell.empty() ? texts[0] : cell;
}

std::string Translator::text(std::string_view id) const {
    // Case-insensitive linear search, so the first of duplicate ids wins. The column is the one
    // from the last translate, Portuguese before any.
    for (const auto& [key, texts] : strings_)
        if (db::equalsNoCase(key, id)) return pick(texts, language_);
    db::throwUsage("No translated text '" + std::string(id) + "'");
}

void Translator::setDispatcher(LangDispatcher* dispatcher) {
    // The early return keeps a second call with the same dispatcher from translating the form
    // again.
    if (dispatcher_ == dispatcher) return;
    if (dispatcher_) dispatcher_->unregisterTranslator(this);
    dispatcher_ = dispatcher;
    if (dispatcher_) dispatcher_->registerTranslator(this);
}

void Translator::translate(int language) {
    // Stored even when there is no form, so text() still follows the language.
    language_ = language;
    if (!form_) return;
    for (const Entry& e : entries_)
        if (Component* c = form_->findComponent(e.component)) apply(*c, e.prop, pick(e.texts, language));
}

// ---- dispatcher ----

LangDispatcher::LangDispatcher() = default;

LangDispatcher::~LangDispatcher() {
    // Iterates a copy because setDispatcher(nullptr) calls unregisterTranslator, which erases from
    // translators_ during the loop.
    for (Translator* t : std::vector<Translator*>(translators_)) t->setDispatcher(nullptr);
}

const char* LangDispatcher::languageName(int language) {
    switch (language) {
        case Portuguese: return "Portuguese";
        case Spanish: return "Spanish";
        case English: return "English";
        default: return "";
    }
}

// A number outside 1 to 3 is kept as the active language but changes no text.
void LangDispatcher::setActiveLanguage(int language) {
    active_ = language;
    if (language < 1 || language > kLanguageCount) return;
    // texts_ only ever holds 1 to 3, which keeps the indexing in buttonWord, messageTitle and
    // conversionMessage in range.
    texts_ = language;
    for (Translator* t : std::vector<Translator*>(translators_)) t->translate(language);
}

void LangDispatcher::registerTranslator(Translator* translator) {
    // A duplicate registration is not added again but still retranslates the form.
    if (std::find(translators_.begin(), translators_.end(), translator) == translators_.end())
        translators_.push_back(translator);
    translator->translate(texts_);
}

void LangDispatcher::unregisterTranslator(Translator* translator) {
    translators_.erase(std::remove(translators_.begin(), translators_.end(), translator), translators_.end());
}

std::string LangDispatcher::buttonWord(ModalResult result) const {
    static const Translator::Texts yes{"&Sim", "&Si", "&Yes"}, no{"&Não", "&No", "&No"}, ok{"OK", "OK", "OK"},
        cancel{"Cancela", "Cancela", "Cancel"};
    // Any result other than Yes, No or Cancel shows the OK words.
    const Translator::Texts* t = &ok;
    if (result == ModalResult::Yes) t = &yes;
    if (result == ModalResult::No) t = &no;
    if (result == ModalResult::Cancel) t = &cancel;
    const std::string& cell = (*t)[static_cast<size_t>(texts_ - 1)];
    return cell.empty() ? (*t)[0] : cell;
}

std::string LangDispatcher::messageTitle(MessageKind kind) const {
    static const Translator::Texts confirm{"Confirmação", "", "Confirm"}, error{"Erro", "Error", "Error"},
        info{"Informação", "Informacíon", "Information"}, warning{"Advertência", "", "Warning"};
    const Translator::Texts* t = &info;
    if (kind == MessageKind::Confirmation) t = &confirm;
    if (kind == MessageKind::Error) t = &error;
    if (kind == MessageKind::Warning) t = &warning;
    const std::string& cell = (*t)[static_cast<size_t>(texts_ - 1)];
    return cell.empty() ? (*t)[0] : cell;
}

std::string LangDispatcher::conversionMessage(const db::ConversionError& error) const {
    // The English cells below are empty and are never read, because English returns here.
    if (texts_ == English) return error.what();  // the engine's own words
    using db::Wanted;
    struct Words {
        Wanted wanted;
        Translator::Texts texts;  // "%" stands for the value; English is the engine's
    };
    static const Words kWords[] = {
        {Wanted::WholeNumber,
         {"'%' não é um número inteiro válido", "'%' no es un número entero válido", ""}},
        {Wanted::Number, {"'%' não é um número válido", "'%' no es un número válido", ""}},
        {Wanted::Date, {"'%' não é uma data válida", "'%' no es una fecha válida", ""}},
        {Wanted::TimeOfDay, {"Hora inválida", "Hora no válida", ""}},
        {Wanted::TruthValue, {"'%' não é um valor lógico válido", "'%' no es un valor lógico válido", ""}},
        {Wanted::BinaryData, {"'%' não é um dado binário válido", "'%' no es un dato binario válido", ""}},
    };
    static const Translator::Texts kForField{" para o campo ", " para el campo ", ""};
    const auto words = std::find_if(std::begin(kWords), std::end(kWords),
                                    [&](const Words& w) { return w.wanted == error.wanted(); });
    // A conversion kind without a row keeps the engine's message.
    if (words == std::end(kWords)) return error.what();
    const size_t language = static_cast<size_t>(texts_ - 1);
    std::string text = words->texts[language];
    // Only the first '%' is replaced. Number, value "1,x", field PRECO, Spanish gives "'1,x' no es
    // un número válido para el campo PRECO"; the TimeOfDay texts have no '%' and so omit the
    // value.
    if (auto at = text.find('%'); at != std::string::npos) text.replace(at, 1, error.value());
    if (!error.field().empty()) text += kForField[language] + error.field();
    return text;
}

}  // namespace forms
