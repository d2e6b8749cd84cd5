#include "gui/history/history_hooks.h"

#include "core/history/history.h"
#include "gui/history/folder_wait.h"

namespace cfr::gui {

namespace {

void Tell_Unrecorded(Gui_Context& context, const History_Result& recorded) {
    if (!recorded.ok)
        context.messages.Warning(context.state.Text(2000) + recorded.error);
    else if (!recorded.warning.empty())
        context.messages.Warning(context.state.Text(2060) + recorded.warning); // damage found, or not signed
}

// Entries are signed with the key named in the Options window.
History_Stamp Window_Stamp(const Gui_Context& context) {
    History_Stamp stamp;
    stamp.signing_key = context.state.History_Signing_Key;
    return stamp;
}

// The folder's lock for a save of the windows; tells the user when there is none.
Folder_Lock Lock_For_Save(Gui_Context& context, const std::string& dir) {
    Folder_Lock lock = Lock_Folder_For_Window(context, dir);
    if (lock.cancelled)
        context.messages.Warning(context.state.Text(2055));
    else if (!lock.Held())
        context.messages.Error(Why_Not_Locked(lock, dir));
    return lock;
}

} // namespace

bool Refuse_Read_Only_Save(Gui_Context& context) {
    if (!context.read_only || context.state.Active_Project_Dir.empty()) return false;
    context.messages.Warning(context.state.Text(2052));
    return true;
}

bool Save_And_Record(Gui_Context& context, const char* source, int file, const std::function<bool()>& save) {
    const std::string dir = context.state.Active_Project_Dir;
    if (dir.empty()) return save();
    const Folder_Lock lock = Lock_For_Save(context, dir);
    if (!lock.Held()) return false;
    // The files this save replaces, read under the lock: the save that starts a history records its
    // own change against them.
    const History_Files before = Files_Before_Save(dir);
    if (!save()) return false;
    Tell_Unrecorded(context, Record_Save(dir, source, {file}, Window_Stamp(context), &before));
    return true;
}

Save_Result Save_Window_File(Gui_Context& context, const char* source, const std::string& path,
                             const Saved_File& saved) {
    const std::string& dir = context.state.Active_Project_Dir;
    Folder_Lock lock;
    if (!dir.empty()) {
        lock = Lock_Folder_For_Window(context, dir);
        // The window shows why nothing was written, the input stays in it.
        if (lock.cancelled) return {false, Why_Not_Locked(lock, dir)};
    }
    const History_Save done = Save_With_History(path, saved, dir, source, Window_Stamp(context));
    if (done.save.ok) Tell_Unrecorded(context, done.history);
    return done.save;
}

void Note_Outside_Change(Gui_Context& context, const char* source) {
    const std::string& dir = context.state.Active_Project_Dir;
    if (dir.empty() || context.read_only) return;
    const Folder_Lock lock = Lock_Folder_For_Window(context, dir);
    if (lock.cancelled) return; // noticed at the next save or open
    Tell_Unrecorded(context, Note_Outside_Changes(dir, source, Window_Stamp(context)));
}

} // namespace cfr::gui
