#include <gtest/gtest.h>

#include "platform/db/Error.h"
#include "platform/db/Field.h"
#include "platform/forms/DataControls.h"
#include "platform/forms/Form.h"
#include "platform/forms/UserInput.h"
#include "tests/platform/forms/TestSupport.h"

using namespace forms;

namespace {

// One record whose date carries a time of day, as a server clock leaves it.
const char* kRecord =
    "select 1 CODIGO, to_date('15/03/2024 10:30','dd/mm/yyyy hh24:mi') DATA, "
    "to_date('20/03/2024','dd/mm/yyyy') PREVISAO from dual";

class DateEditTest : public ::testing::Test {
  protected:
    formstest::Fixture fx;
    std::unique_ptr<db::Query> query = fx.open(kRecord);
    FormPtr<Form> form = createForm<Form>("F_Data");
    DataSource& DS = form->addComponent<DataSource>("DS_MainTable", query.get());
    DBEdit& code = form->add<DBEdit>("DBEdit1");
    DBDateEdit& date = form->add<DBDateEdit>("DBDateEditData");
    DBDateEdit& forecast = form->add<DBDateEdit>("DBDateEditPrevisao");

    void SetUp() override {
        code.bind(&DS, "CODIGO");
        date.bind(&DS, "DATA");
        forecast.bind(&DS, "PREVISAO");
        form->show();
    }
    // Types into the date edit, its old text selected, and leaves it with Tab.
    bool typeAndLeave(std::string_view keys) {
        user::type(date, keys);
        return user::press(*form, {vk::Tab});
    }
    db::Field& DATA() { return query->fieldByName("DATA"); }
};

}  // namespace

TEST_F(DateEditTest, TypedKeysFillTheDayMonthAndYearAndTheSeparatorsComeByThemselves) {
    struct Case {
        const char* keys;
        const char* shown;
    };
    const Case cases[] = {
        {"01042026", "01/04/2026"},    // digits only
        {"01/04/2026", "01/04/2026"},  // the separators typed too
        {"1/4/2026", "01/04/2026"},    // a one-digit day and month get their zero
        {"1.4-2026", "01/04/2026"},    // any usual separator
        {"0104202699", "01/04/2026"},  // no room past the year
        {"ab 01x04", "01/04"},         // letters and blanks refused
        {"/01", "01"},                 // a separator with no digit before it refused
        {"0104\b", "01/0"},            // backspace takes the last digit
        {"0104\b\b", "01"},            // and a separator left at the end with it
        {"\b", ""},                    // the whole selected text
    };
    for (const Case& c : cases) {
        user::type(date, c.keys);
        EXPECT_EQ(c.shown, date.text()) << "keys " << c.keys;
    }
    query->cancel();
}

TEST_F(DateEditTest, TheTimeIsNotShownAndATypedDateIsStoredWithout) {
    EXPECT_EQ("15/03/2024", date.text());
    EXPECT_DOUBLE_EQ(0.4375, DATA().asDateTime().timeOfDay());  // untouched while not typed
    user::press(*form, {vk::Tab});
    EXPECT_DOUBLE_EQ(0.4375, DATA().asDateTime().timeOfDay());

    date.setFocus();
    ASSERT_TRUE(typeAndLeave("16032024"));
    EXPECT_EQ(db::DateTime::fromDate(2024, 3, 16), DATA().asDateTime());
    EXPECT_EQ("16/03/2024", date.text());
    // Typing the same day again drops the time of day too.
    query->cancel();
    date.setFocus();
    ASSERT_TRUE(typeAndLeave("15/03/2024"));
    EXPECT_EQ(db::DateTime::fromDate(2024, 3, 15), DATA().asDateTime());
}

TEST_F(DateEditTest, AnEmptiedDateStoresNull) {
    date.setFocus();
    ASSERT_TRUE(typeAndLeave("\b"));
    EXPECT_TRUE(DATA().isNull());
    EXPECT_EQ("", date.text());
    EXPECT_EQ(&forecast, form->activeControl());
}

TEST_F(DateEditTest, AnImpossibleDateIsRefusedInPortugueseAndTheFocusStays) {
    const struct {
        const char* keys;
        const char* message;
    } cases[] = {
        {"31022026", "'31/02/2026' não é uma data válida"},
        {"00000000", "'00/00/0000' não é uma data válida"},
        {"290221", "'29/02/21' não é uma data válida"},  // two digits: 2021, no 29 February
        {"0104", "'01/04' não é uma data válida"},
        {"32/13/2026", "'32/13/2026' não é uma data válida"},
    };
    for (const auto& c : cases) {
        date.setFocus();
        EXPECT_FALSE(typeAndLeave(c.keys)) << c.keys;
        auto messages = fx.app.takeMessages();
        ASSERT_EQ(1u, messages.size()) << c.keys;
        EXPECT_EQ(MessageKind::Error, messages[0].kind);
        EXPECT_EQ(c.message, messages[0].text);
        EXPECT_EQ(&date, form->activeControl()) << c.keys;  // the exit was refused
        EXPECT_EQ(db::DateTime::fromDate(2024, 3, 15), DATA().asDateTime().date()) << c.keys;
    }
    // Put right, the date goes through.
    ASSERT_TRUE(typeAndLeave("28022026"));
    EXPECT_EQ(db::DateTime::fromDate(2026, 2, 28), DATA().asDateTime());
    EXPECT_TRUE(fx.app.takeMessages().empty());
}

TEST_F(DateEditTest, AReadOnlyDateTakesNoTypingAndLeavesTheRecordAlone) {
    date.setReadOnly(true);
    date.setColor(colors::Silver);
    date.setFocus();  // it still takes the focus, as a read-only edit does
    EXPECT_TRUE(typeAndLeave("01012026"));
    EXPECT_EQ("15/03/2024", date.text());
    EXPECT_EQ(db::DatasetState::Browse, query->state());
    EXPECT_EQ(colors::Silver, date.color());
}

TEST_F(DateEditTest, AnUnboundDateEditReadsItsDateTheSameWay) {
    auto& period = form->add<DateEdit>("edtDataInicial");
    period.setDate(db::DateTime::fromParts(2024, 5, 6, 13, 0, 0));
    EXPECT_EQ("06/05/2024", period.text());
    EXPECT_EQ(db::DateTime::fromDate(2024, 5, 6), period.date());
    user::type(period, "7/5/2024");
    EXPECT_EQ(db::DateTime::fromDate(2024, 5, 7), period.date());
    period.setText("");
    EXPECT_FALSE(period.date().has_value());
    period.setText("31/04/2024");
    EXPECT_THROW(period.date(), db::Error);
}
