#pragma once
// Choosing a file to write or to read. The windows ask through this port, so that tests answer
// without a file dialog on screen.

#include <string>

namespace cfr::gui {

class File_Chooser {
public:
    virtual ~File_Chooser() = default;
    // The path chosen, or empty when the user cancelled. `filter` as Qt writes it:
    // "CSV files (*.csv)"; its first pattern's suffix is added to a name typed without one.
    virtual std::string Save_File_Name(const std::string& title, const std::string& suggested,
                                       const std::string& filter) = 0;
    virtual std::string Open_File_Name(const std::string& title, const std::string& folder,
                                       const std::string& filter) = 0;
    // An existing folder, starting in `folder`; empty when cancelled (and from a chooser that
    // offers no folders).
    virtual std::string Folder_Name(const std::string& /*title*/, const std::string& /*folder*/) {
        return {};
    }
};

// QFileDialog over the window that is active when it is asked.
class Qt_File_Chooser : public File_Chooser {
public:
    std::string Save_File_Name(const std::string& title, const std::string& suggested,
                               const std::string& filter) override;
    std::string Open_File_Name(const std::string& title, const std::string& folder,
                               const std::string& filter) override;
    std::string Folder_Name(const std::string& title, const std::string& folder) override;
};

// The chooser a window asks: the one the context names (tests), else Qt's dialogs.
File_Chooser& Chooser_Or_Qt(File_Chooser* given);

} // namespace cfr::gui
