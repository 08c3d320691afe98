#pragma once

#include <string>

#include "../Api.h"

struct pg_conn;

namespace db::postgres {

// A COPY ... FROM STDIN the server is waiting for: ended on every path, so the connection takes
// statements again; ending it without finish() makes the server refuse the rows sent. Failures
// raise db::Error with `what` before the server's words.
class DB_API CopyIn {
  public:
    CopyIn(pg_conn* server, const std::string& sql, std::string what);
    ~CopyIn();
    CopyIn(const CopyIn&) = delete;
    CopyIn& operator=(const CopyIn&) = delete;

    // Rows in COPY's text format.
    void send(const std::string& data);
    void finish();

  private:
    std::string drain();

    pg_conn* server_;
    std::string what_;
    bool open_ = true;
};

}  // namespace db::postgres
