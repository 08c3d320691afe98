/*
 * Checks that HabilitaEdicao reaches controls inside nested panels. With false, plain and
 * data-aware edits turn read-only but stay enabled, memos and speed buttons are disabled, and
 * labels and the panels themselves are left alone. With true, the same controls are released.
 */
#include <gtest/gtest.h>

#include "platform/forms/Controls.h"
#include "platform/forms/DataControls.h"
#include "platform/forms/Form.h"
#include "session/HabilitaEdicao.h"

TEST(HabilitaEdicao, LocksEditsAsReadOnlyAndDisablesButtonsInNestedPanels) {
    auto form = forms::createForm<forms::Form>("F_Teste");
    auto& outer = form->add<forms::Panel>("Panel1");
    auto& inner = outer.add<forms::Panel>("Panel2");
    auto& dbEdit = inner.add<forms::DBEdit>("DBEdit1");
    auto& edit = outer.add<forms::Edit>("Edit1");
    auto& memo = inner.add<forms::DBMemo>("DBMemo1");
    auto& button = inner.add<forms::SpeedButton>("SpeedButton1");
    auto& label = inner.add<forms::Label>("Label1");

    HabilitaEdicao(outer, false);
    EXPECT_TRUE(dbEdit.readOnly());
    EXPECT_TRUE(dbEdit.enabled());  // read-only, not disabled
    EXPECT_TRUE(edit.readOnly());
    EXPECT_FALSE(memo.enabled());
    EXPECT_FALSE(button.enabled());
    EXPECT_TRUE(label.enabled());
    EXPECT_TRUE(inner.enabled());  // containers are visited, not changed

    // Passing true undoes each change made by the call above.
    HabilitaEdicao(outer, true);
    EXPECT_FALSE(dbEdit.readOnly());
    EXPECT_TRUE(memo.enabled());
    EXPECT_TRUE(button.enabled());
}
