#include <gtest/gtest.h>

#include "platform/forms/Form.h"
#include "tests/platform/forms/TestSupport.h"

using namespace forms;

// A form's size is its outer size; the frame the desktop reports decides its client area,
// unless the size was given as a client area.
TEST(FormSize, AnOuterSizeKeepsItsOuterSizeWhenTheFrameBecomesKnown) {
    auto form = createForm<Form>("F_SolicitacoesPendentes");
    form->setSize(690, 402);
    EXPECT_EQ(690, form->clientWidth());  // headless: no frame
    form->setFrameMargins({4, 30, 4, 4});
    EXPECT_EQ(690, form->width());
    EXPECT_EQ(402, form->height());
    EXPECT_EQ(682, form->clientWidth());
    EXPECT_EQ(368, form->clientHeight());
}

TEST(FormSize, AClientSizeKeepsItsClientAreaUntilTheSizeIsChanged) {
    auto form = createForm<Form>("F_Detalhe");
    form->setClientSize(867, 649);
    EXPECT_EQ(867, form->width());
    form->setFrameMargins({4, 30, 4, 4});
    EXPECT_EQ(875, form->width());
    EXPECT_EQ(683, form->height());
    EXPECT_EQ(649, form->clientHeight());

    // A height set in code is an outer height; the width keeps its client area.
    form->setHeight(660);
    form->setFrameMargins({5, 24, 5, 5});
    EXPECT_EQ(877, form->width());
    EXPECT_EQ(867, form->clientWidth());
    EXPECT_EQ(660, form->height());
    EXPECT_EQ(631, form->clientHeight());

    form->setClientSize(400, 300);  // given with the frame known
    EXPECT_EQ(410, form->width());
    EXPECT_EQ(329, form->height());
}
