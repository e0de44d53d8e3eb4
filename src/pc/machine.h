// The emulated PC the program runs on. The host's main() or a test builds
// one and makes it current; every pc service acts on the current machine.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "pc/clock.h"
#include "pc/dos_file.h"
#include "pc/files_aside.h"
#include "pc/heap.h"
#include "pc/keyboard.h"
#include "pc/link_observer.h"
#include "pc/ports.h"
#include "pc/text_screen.h"
#include "pc/uart8250.h"

namespace pc {

// Thrown by the machine to end the program from outside: the scripted keys
// ran out, or the process got a signal. main() catches it.
struct Halt {
    int exit_code;
};

// Thrown by the host at a frame boundary to end the running command: the
// operator ended it while it was paused. The console's command dispatch
// catches it and goes back to the main menu.
struct CommandAborted {};

struct Machine {
    Machine();
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    TextScreen screen;
    Uart8250 uart;
    DosDrives drives;
    // While a resume brings a job forward, the files the program writes.
    FilesAside aside;
    Heap heap;
    // The environment the program runs in (pc::getenv): how the host hands
    // it the operator's choices that the program itself reads.
    std::map<std::string, std::string> environment;
    Keyboard* keyboard = nullptr;
    Clock* clock = nullptr;
    LinkObserver* observer = nullptr;
    std::vector<PortAccess>* port_log = nullptr;  // records every port access
    // Writes of the program's files that failed, oldest first, once a file.
    std::vector<WriteFault> write_faults;
    // Opens of the program's files that failed, oldest first.
    std::vector<OpenFault> open_faults;
    // Every file the program opened to write, oldest first.
    std::vector<WrittenFile> written_files;
    // Called on every idle turn and pause, before waiting: the host redraws
    // the terminal and checks for signals here (it may throw Halt).
    std::function<void()> on_idle;
    // Called at the start of every frame the program sends: the host may
    // hold the run there, or end the command (CommandAborted).
    std::function<void()> on_frame_start;
    // Called now and then while the program works without waiting (every
    // 64 KiB a file reads): the host looks at its signals.
    std::function<void()> on_busy;
    // Above 0 while a command chosen at the menu runs (pc::CommandScope).
    int commands_running = 0;
};

Machine& machine();

// Makes a machine current for the life of the scope.
class MachineScope {
public:
    explicit MachineScope(Machine& m);
    ~MachineScope();
    MachineScope(const MachineScope&) = delete;
    MachineScope& operator=(const MachineScope&) = delete;

private:
    Machine* previous_;
};

}  // namespace pc
