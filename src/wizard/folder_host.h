#pragma once

#include <string>
#include <string_view>

namespace tideload {

// What the window's toolkit offers for the firmware folder: the system's
// folder chooser, and the one setting the program keeps between runs (the
// folder last chosen, per user). Folders are UTF-8 paths.
class FolderHost {
  public:
    virtual ~FolderHost() = default;

    // Asks the user for a folder, opening at `start`; empty when the user
    // cancels.
    virtual std::string AskFolder(std::string_view title, std::string_view start) = 0;
    // The remembered folder; empty when none is.
    virtual std::string RememberedFolder() = 0;
    // Keeps `folder` for the next runs; what failed (the call and the
    // system's reason) when it could not, else empty.
    virtual std::string RememberFolder(std::string_view folder) = 0;
};

}  // namespace tideload
