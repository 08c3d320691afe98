#pragma once

#include <string>

namespace testsupport {

// A throw-away PostgreSQL cluster of the test's own (scripts/pgcluster.sh), for tests that take the
// server away under open sessions: the shared test cluster serves other tests at the same time.
// Reachable through a Unix socket in a folder of its own; stopped and removed at the end.
class PrivateCluster {
  public:
    PrivateCluster();
    ~PrivateCluster();
    PrivateCluster(const PrivateCluster&) = delete;
    PrivateCluster& operator=(const PrivateCluster&) = delete;

    // The login role norva_demo on the database norva, as on the shared cluster.
    const std::string& conninfo() const { return conninfo_; }
    void restart();  // the server stops (every session ends) and starts again
    void halt();     // the server stops and stays away until restart()

  private:
    std::string folder_;
    std::string conninfo_;
};

}  // namespace testsupport
