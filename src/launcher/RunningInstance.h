#pragma once

#include "FileDescriptor.h"

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace vintrel::launcher {

// How handing a message to the running program ended.
struct Delivery {
    enum class Outcome {
        taken,      // the program has the message whole
        gone,       // no process holds the instance any more: the launch must start the program
        unanswered, // the holder did not take it in time
    };
    Outcome outcome;
    std::string detail; // unanswered: the last failure, for people
    long processId = 0; // unanswered: the holder, 0 when it cannot be named from here
};

// The program already running for this user and display, found the way the program itself
// finds it (Platform/SingleInstance.h) but with no more than the C library: its private
// runtime folder, the lock file its process holds and the socket it listens on beside it.
class RunningInstance {
public:
    // The instance of `key` (instanceProtocol::displayKey) when its folder can be trusted,
    // exactly as the program checks it (a real folder of our own user, closed to every other),
    // and a process holds its lock. None otherwise, and whenever the launcher cannot be sure
    // to name the files the program would: the program then decides and explains.
    static std::optional<RunningInstance> find(const std::string &key);

    // Hands a message (instanceProtocol) to the instance and waits until it has taken it, for
    // up to `timeout`. A socket that is not there yet, refuses or drops the message is tried
    // again every 50 ms, since the program may still be starting, until the time is up or
    // the lock is free.
    Delivery deliver(std::string_view message, std::chrono::milliseconds timeout) const;

    // The process that holds the lock now; none when it is free or the file is gone, 0 when
    // it cannot be named from here.
    std::optional<long> holder() const;

private:
    RunningInstance(FileDescriptor folder, std::string socketPath, std::string lockName);

    FileDescriptor m_folder;
    std::string m_socketPath;
    std::string m_lockName;
};

} // namespace vintrel::launcher
