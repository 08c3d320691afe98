#pragma once

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/forms/Types.h"

// The user actions the sequence test draws, one table with their weights.
namespace sequence {

// Where an action is done: on the list, in the open detail window, or at any moment (another
// program's SQL on a connection of its own).
enum class Place { List, Window, Anywhere };

enum class Kind {
    New,
    Open,
    Delete,
    Search,
    SwitchUser,
    Rights,
    Approve,
    Refuse,
    Buy,
    Type,
    Fill,
    ChooseType,
    Save,
    Close,
    AddFile,
    DescribeFile,
    FlagFile,
    RemoveFile,
    ViewFile,
};

// One action as drawn; the numbers are read against what the screen shows when it is done, so
// any subset of a run can be replayed.
struct Action {
    Kind kind = Kind::Search;
    int path = 0;                                         // which button, menu item or key
    int target = 0;                                       // which row, field or user
    int value = 0;                                        // which value
    forms::ModalResult answer = forms::ModalResult::Yes;  // to every question the action raises
};

struct ActionType {
    Kind kind;
    const char* name;
    Place place;
    int weight;
    std::vector<const char*> paths;  // the ways of doing it
};

const std::vector<ActionType>& actionTypes();
const ActionType& typeOf(Kind kind);

// A field of the detail window the user may type into, with the values worth typing there;
// "@+N" is the date N days from today, "#stored" the number of a stored requisition of the year
// the window shows.
struct FieldValues {
    const char* field;
    int weight;
    std::vector<const char*> values;
};
const std::vector<FieldValues>& fieldValues();
// The text `action` types: one of its field's values, or now and then a hostile one.
std::string typedText(const Action& action, double today);
std::size_t fieldIndexOf(const Action& action);
const char* fieldOf(const Action& action);
// The value as the action list shows it.
std::string valueLabel(const Action& action);

// A whole requisition typed: warehouse, one of these materials, a quantity and the delivery date.
const std::vector<const char*>& fillMaterials();
const char* fillMaterialOf(const Action& action);
// "2", or now and then "0", which the save refuses after deciding the approval code.
const char* fillQuantityOf(const Action& action);

// The users switched between, and the rows an action aims at.
const std::vector<const char*>& users();
const char* userOf(const Action& action);
enum class Row { Current, NewInRun, Approved, Pending, InPurchase, WithFiles };
Row rowOf(const Action& action);
int indexOf(const Action& action);
// The files offered by the file dialog; index 0 is a cancelled dialog.
int fileOf(const Action& action);
const char* fileName(int index);
int fileCount();

// The weights of one run: each action's weight of the table times 0, 1, 2 or 4, drawn per run
// (swarm testing: a run that never deletes, or that switches rights often, reaches other states).
// New, Open, Save and Close are never left out.
std::vector<int> swarm(std::mt19937_64& random);
// Draws one action that fits where the user is, by the run's weights.
Action draw(std::mt19937_64& random, bool windowOpen, const std::vector<int>& weights);
std::string describe(const Action& action);
// A list as numbers ("kind.path.target.value.answer", comma-separated) for --replay, and back;
// nullopt for a text that is not such a list.
std::string encode(const std::vector<Action>& actions);
std::optional<std::vector<Action>> decode(const std::string& text);

}  // namespace sequence
