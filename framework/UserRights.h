#pragma once

// The session user's denials as the ERP's session package holds them: true means the user may
// not insert, change or delete records.
struct UserRights {
    bool NO_Insert = false;
    bool NO_Update = false;
    bool NO_Delete = false;
};

// Reads them with one statement on "Data_Base"; a column counts as a denial exactly when it
// equals 1. A failure is raised.
UserRights readUserRights();
