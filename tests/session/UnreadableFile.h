#pragma once

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <string>

namespace sessiontest {

// A file that exists but cannot be read: a socket (no one, not even root, opens it as a file),
// or for other users a file without read permission.
class UnreadableFile {
  public:
    enum class Kind { Socket, NoPermission };
    UnreadableFile(std::string path, Kind kind) : path_(std::move(path)) {
        if (kind == Kind::NoPermission) {
            std::ofstream(path_) << "[1]\nGridNoData=x\n";
            chmod(path_.c_str(), 0);
            return;
        }
        socket_ = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path_.c_str(), sizeof address.sun_path - 1);
        bound_ = bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~UnreadableFile() {
        if (socket_ >= 0) close(socket_);
        unlink(path_.c_str());
    }
    UnreadableFile(const UnreadableFile&) = delete;
    UnreadableFile& operator=(const UnreadableFile&) = delete;
    bool ready() const { return socket_ < 0 || bound_; }

  private:
    std::string path_;
    int socket_ = -1;
    bool bound_ = false;
};

}  // namespace sessiontest
