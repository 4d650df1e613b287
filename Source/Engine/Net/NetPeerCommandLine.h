#pragma once
// A bare networked process, with no map: for checking the net layer between real processes on
// one machine (ctest runs it) before a world is involved.
//
//     zorvane -nullrhi -NetHost=7777 [-NetSeconds=20] [-NetMaxPlayers=4] [-NetName=Host]
//         listens on 127.0.0.1, logs every login and logout, and quits after NetSeconds or once
//         the last client has left (when at least one came).
//     zorvane -nullrhi -NetJoin=127.0.0.1:7777 [-NetName=Ann] [-NetSeconds=3]
//         joins, stays NetSeconds after being welcomed, and leaves cleanly. Exit code 0 when it
//         was welcomed, 2 when refused (the reason is logged), 3 on any other failure.
//
// Addresses are restricted to 127.0.0.1: this mode is a test tool, not a way to expose a port.

/// Runs the mode when the command line asks for it. Returns false (nothing done) otherwise.
bool HandleNetPeerCommandLine(int& OutExitCode);
