#pragma once
// FCrashFolder: what the engine leaves behind when the game crashes. Armed once the log file is
// open, a crash (a fatal log line or a fatal signal) writes a folder of its own under the saved
// folder's Crashes/ holding "CrashContext.runtime-xml" (the error message and the engine mode,
// time-stamped by the file itself) and a copy of the run's log, which the game's crash reports
// offer to send at the next launch. No minidump is written: the platform layer has no writer.
//
// Everything the crash itself does is safe inside a signal handler: the paths and the XML are
// laid out beforehand, and the crash only makes folders, opens, reads and writes files.

#include "Engine/Core/CoreTypes.h"

class FCrashFolder
{
public:
    /// The context file's name inside a crash folder.
    static constexpr const char* ContextFileName = "CrashContext.runtime-xml";

    /// Arms the crash folder: CrashesDir/<FolderName>/ with a copy of the file at LogPath. The
    /// folder is named after the start time (UTC) and the process id, so runs never share one.
    /// Call again to re-arm with other paths (a kept message is dropped). Paths too long for the
    /// prepared buffers disarm.
    static void Arm(const FString& CrashesDir, const FString& LogPath);
    /// The folder a crash would write now; empty while not armed.
    static FString ArmedFolder();
    /// Keeps the message a fatal log line carries for the context file (escaped for XML, cut
    /// to the prepared buffer). Not for signal handlers.
    static void SetErrorMessage(FStringView Message);
    /// Writes the crash folder: the message kept by SetErrorMessage, or "Fatal signal N" when
    /// none was kept. Nothing while not armed. Safe in a signal handler; a second crash on the
    /// way writes the folder again.
    static void Write(int Signal);
    /// Writes "Fatal signal N" into Out (room for 24 bytes) without formatting calls, for signal
    /// handlers; its length.
    static size_t FormatSignalMessage(int Signal, char* Out);
    /// Message escaped for an XML element's text: & < > " and control characters made safe.
    static FString EscapeXml(FStringView Message);
};
