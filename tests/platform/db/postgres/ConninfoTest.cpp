#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/db/postgres/RawConnection.h"

namespace {

TEST(PostgresConninfo, PasswordsAreMasked) {
    struct Case {
        std::string conninfo;
        std::string shown;
    };
    const std::vector<Case> cases = {
        {"host=/tmp/x dbname=norva user=u password=secret", "host=/tmp/x dbname=norva user=u password=***"},
        {"password=secret user=u", "password=*** user=u"},
        {"password = 'se cr\\'et' user=u", "password = *** user=u"},
        {"user=u password=se\\ cret port=5432", "user=u password=*** port=5432"},
        {"user=u password secret", "user=u password ***"},
        {"user=u passfile=/home/u/.pgpass", "user=u passfile=/home/u/.pgpass"},
        {"host=/tmp/x user=u", "host=/tmp/x user=u"},
        {"postgresql://u:secret@localhost:5432/norva", "postgresql://u:***@localhost:5432/norva"},
        {"POSTGRES://u:secret@/norva?host=/tmp/x", "POSTGRES://u:***@/norva?host=/tmp/x"},
        {"postgres://u@localhost/norva?sslmode=disable&password=secret",
         "postgres://u@localhost/norva?sslmode=disable&password=***"},
        {"postgresql:///norva?pass%77ord=secret&user=u", "postgresql:///norva?pass%77ord=***&user=u"},
        {"postgresql://localhost/norva", "postgresql://localhost/norva"},
        {"postgresql://host:5432/norva", "postgresql://host:5432/norva"},
        {"host=h sslkey=/k.pem sslpassword=chave user=u", "host=h sslkey=/k.pem sslpassword=*** user=u"},
        {"SSLPASSWORD='a b' password=c", "SSLPASSWORD=*** password=***"},
        {"postgresql://u@h/norva?sslpassword=chave&sslmode=require",
         "postgresql://u@h/norva?sslpassword=***&sslmode=require"},
    };
    for (const Case& c : cases) EXPECT_EQ(db::postgres::maskedConninfo(c.conninfo), c.shown) << c.conninfo;
}

}  // namespace
