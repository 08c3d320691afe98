#pragma once

#include <memory>

#include "ToolkitLocalizer.h"
#include "platform/db/Database.h"
#include "platform/forms/Translation.h"

// The one non-visual container every window of the library shares: the connection all SQL runs
// on, the language dispatcher and the toolkit's localizer.
class TDataModule_Library {
  public:
    TDataModule_Library();
    ~TDataModule_Library();
    TDataModule_Library(const TDataModule_Library&) = delete;
    TDataModule_Library& operator=(const TDataModule_Library&) = delete;

    db::Database Database1{db::kDataBase};
    forms::LangDispatcher siLangDispatcher_Main;
    ToolkitLocalizer cxLocalizer;

    void DataModuleCreate();
    void Database1AfterConnect(db::Database& sender);
    void SetEmpresa(double empresa);

    // The connection's parameter list as designed, used only when it opens by itself.
    static db::ParamList designTimeParams();
    // Where the toolkit translation file is looked for.
    static std::string translationFilePath();
};

extern TDataModule_Library* DataModule_Library;
