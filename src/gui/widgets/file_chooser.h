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
};

// QFileDialog over the window that is active when it is asked.
class Qt_File_Chooser : public File_Chooser {
public:
    std::string Save_File_Name(const std::string& title, const std::string& suggested,
                               const std::string& filter) override;
    std::string Open_File_Name(const std::string& title, const std::string& folder,
                               const std::string& filter) override;
};

} // namespace cfr::gui
