/*
 * Shared fixture for the lookup tests. SetUp builds the item table, then installs a trace hook on
 * the host connection.
 */
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../platform/db/TestDatabase.h"
#include "platform/db/Session.h"
#include "platform/forms/HeadlessApplication.h"

namespace searchtest {

// A small catalogue on the embedded database and a headless application object. `sent` holds
// every statement the connection ran.
class SearchTest : public testdb::DatabaseTest {
  protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        exec("CREATE TABLE NORVA_MAT.ITEM (CODIGO NUMBER(10), DESCRICAO VARCHAR2(60), ATIVO NUMBER(1))");
        // Item 9's NULL DESCRICAO is why unfiltered lists show nine rows while searches over
        // DESCRICAO never return it.
        exec(
            "INSERT INTO NORVA_MAT.ITEM VALUES (1, 'PARAFUSO SEXTAVADO', 1), (2, 'PORCA', 1),"
            " (3, 'ARRUELA LISA', 0), (4, 'CHAVE D''AGUA', 1), (5, 'AÇÚCAR', 1),"
            " (6, '100% ALGODAO', 0), (7, 'FIO_X', 1), (8, 'FIOAX', 1), (9, NULL, 1)");
        host_->trace = [this](std::string_view s) { sent.emplace_back(s); };
    }

    // Counts the traced statements whose text contains part.
    int sentWith(const std::string& part) const {
        int n = 0;
        for (const auto& s : sent)
            if (s.find(part) != std::string::npos) ++n;
        return n;
    }

    forms::HeadlessApplication app;
    // This is declared after app, so app is constructed before the scope binds to it.
    forms::ApplicationScope scope{app};
    std::vector<std::string> sent;
};

}  // namespace searchtest
