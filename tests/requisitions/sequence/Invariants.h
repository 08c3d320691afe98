#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tests/requisitions/DemoSession.h"

// What must hold after every action of the sequence test, checked against the database.
namespace sequence {

struct Requisition {
    std::string row;  // every column, as text
    std::string aprovado;
    long long empresa = 0, material = 0, ano = 0, numero = 0, processo = 0;
    std::string purchase;  // the columns only purchasing writes
};
struct Attachment {
    long long ano = 0, numero = 0;
    std::string row;  // every column but the file's bytes
};
struct Snapshot {
    std::map<long long, Requisition> requisitions;
    std::map<long long, Attachment> attachments;
};
// Read on another program's connection, which sees every company.
Snapshot snapshot(const reqtest::DemoSession& session);

struct Rights {
    bool noInsert = false, noUpdate = false, noDelete = false;
};

// What the screen's user may do, for the writes of one action.
struct Allowed {
    std::string user;
    Rights rights;
    std::set<long long> companies;
    std::set<long long> materialsAskingConfirmation;
    // Requisitions the open window stored for the first time: a file added to one is part of
    // its insert, not a change.
    const std::set<long long>* insertedByWindow = nullptr;
    // While a window is open: the requisitions approved when it opened.
    const std::set<long long>* approvedAtOpening = nullptr;
};

struct Broken {
    std::string invariant;
    std::string detail;
};

// The writes between the two snapshots, made by the screen, against what is allowed.
std::optional<Broken> checkWrites(const Snapshot& before, const Snapshot& after, const Allowed& allowed);
// A message a user can read: a sentence, never a raw database error or a statement. What the
// message quotes of the user's own `typed` texts is not held against it.
bool sentence(const std::string& text, const std::vector<std::string>& typed);

}  // namespace sequence
