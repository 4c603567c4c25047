#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "tidesim/unique_fd.h"

namespace tideload::sim {

// The device's end of a pseudo-terminal. The master is the device's line; the
// slave is the port the host opens. The link opens the slave itself once and
// keeps it open: it sets the line raw before anyone talks (no echo, no CR/LF
// translation), the master never reports a hang-up while the host has its
// port closed, and it shows how much the host has not read yet.
class PtyLink {
  public:
    // Opens a new raw pseudo-terminal; on failure returns nothing and says why.
    static std::optional<PtyLink> Open(std::string& error);

    PtyLink(PtyLink&& other) noexcept;
    PtyLink& operator=(PtyLink&& other) noexcept;
    PtyLink(const PtyLink&) = delete;
    PtyLink& operator=(const PtyLink&) = delete;
    ~PtyLink();

    int Master() const { return master_.Get(); }
    const std::string& SlavePath() const { return slave_path_; }

    // Makes (or replaces) a symbolic link at path that names the slave; it is
    // removed again when the link closes. Refuses to replace anything that is
    // not a symbolic link.
    bool MakeSymlink(const std::string& path, std::string& error);

    // Bytes written to the host that it has not read yet (0 when unknown).
    std::size_t UnreadByHost() const;

    // Closes both ends: the host sees its port hang up.
    void Close();
    bool IsOpen() const { return master_.Valid(); }

  private:
    PtyLink() = default;
    void RemoveSymlink();

    UniqueFd master_;
    UniqueFd slave_;
    std::string slave_path_;
    std::string symlink_path_;
};

}  // namespace tideload::sim
