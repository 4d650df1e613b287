#pragma once
// Shared pieces of the field-notes tests: a small HTTP server on 127.0.0.1 that answers with a
// script of replies and records what it was sent, and a fixture with a game instance whose
// saved folder is a fresh temporary folder. Nothing here contacts any other host.

#include "Engine/Core/FileManager.h"
#include "Engine/Core/Paths.h"
#include "Engine/Core/PlatformTime.h"
#include "Engine/Core/ScopedTempDir.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Core/Tasks/GameThreadQueue.h"
#include "Engine/World/GameInstance.h"
#include "Zorvane/Notes/ZorvFieldNotes.h"
#include "Zorvane/Notes/ZorvHttpRequest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <deque>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

/// The stub notes service. Each connection takes the next scripted reply (201 "ok" when the
/// script is empty); a reply with bSilent holds the connection without answering (a time-out).
class FZorvNotesStub
{
public:
    struct FReply
    {
        int32 Code = 201;
        FString Body = "ok";
        bool bSilent = false;
    };
    struct FRequest
    {
        FString Method;
        FString Path;
        FString Head;
        FString Body;
        FString Header(FStringView Name) const
        {
            for (const FString& Line : Str::Split(Head, "\r\n"))
            {
                FString Key, Value;
                if (Str::SplitOnce(Line, ":", Key, Value) && Str::EqualsIgnoreCase(Str::Trim(Key), Name))
                {
                    return FString(Str::Trim(Value));
                }
            }
            return {};
        }
    };

    FZorvNotesStub()
    {
        Listener = ::socket(AF_INET, SOCK_STREAM, 0);
        const int One = 1;
        ::setsockopt(Listener, SOL_SOCKET, SO_REUSEADDR, &One, sizeof(One));
        sockaddr_in Address{};
        Address.sin_family = AF_INET;
        Address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        Address.sin_port = 0;
        ::bind(Listener, reinterpret_cast<sockaddr*>(&Address), sizeof(Address));
        ::listen(Listener, 8);
        socklen_t Length = sizeof(Address);
        ::getsockname(Listener, reinterpret_cast<sockaddr*>(&Address), &Length);
        Port = ntohs(Address.sin_port);
        Thread = std::thread([this] { Serve(); });
    }
    ~FZorvNotesStub()
    {
        bStop = true;
        Thread.join();
        ::close(Listener);
    }

    /// "http://127.0.0.1:<port>" followed by Path.
    FString Url(FStringView Path = "/notes") const { return Str::Printf("http://127.0.0.1:%d", Port) + FString(Path); }
    void Script(std::initializer_list<FReply> Replies)
    {
        std::lock_guard Lock(Mutex);
        Pending.insert(Pending.end(), Replies.begin(), Replies.end());
    }
    TArray<FRequest> Requests() const
    {
        std::lock_guard Lock(Mutex);
        return Received;
    }
    /// The most connections that were open at one time.
    int32 MostAtOnce() const { return MostOpen; }

private:
    void Serve()
    {
        while (!bStop)
        {
            pollfd Wait{Listener, POLLIN, 0};
            if (::poll(&Wait, 1, 20) <= 0)
            {
                continue;
            }
            const int Client = ::accept(Listener, nullptr, nullptr);
            if (Client < 0)
            {
                continue;
            }
            // One connection at a time is all the stub serves; the count tells a test whether
            // the game ever had two uploads going.
            MostOpen = std::max(MostOpen.load(), 1 + int32(Backlog()));
            Handle(Client);
            ::close(Client);
        }
    }
    int32 Backlog() const
    {
        pollfd Wait{Listener, POLLIN, 0};
        return ::poll(&Wait, 1, 0) > 0 ? 1 : 0;
    }
    void Handle(int Client)
    {
        FString Data;
        char Buffer[65536];
        size_t HeadEnd = FString::npos;
        size_t Want = 0;
        const double Until = FPlatformTime::Seconds() + 5;
        while (FPlatformTime::Seconds() < Until && !bStop)
        {
            pollfd Wait{Client, POLLIN, 0};
            if (::poll(&Wait, 1, 20) <= 0)
            {
                continue;
            }
            const ssize_t Got = ::recv(Client, Buffer, sizeof(Buffer), 0);
            if (Got <= 0)
            {
                break;
            }
            Data.append(Buffer, size_t(Got));
            if (HeadEnd == FString::npos && (HeadEnd = Data.find("\r\n\r\n")) != FString::npos)
            {
                FRequest Probe;
                Probe.Head = Data.substr(0, HeadEnd);
                Want = HeadEnd + 4 + size_t(Str::ToInt64(Probe.Header("Content-Length")).value_or(0));
            }
            if (HeadEnd != FString::npos && Data.size() >= Want)
            {
                break;
            }
        }
        FRequest Request;
        const size_t HeadStop = std::min(HeadEnd, Data.size());
        Request.Head = Data.substr(0, HeadStop);
        Request.Body = HeadEnd == FString::npos ? FString() : Data.substr(HeadEnd + 4);
        const TArray<FString> First = Str::Split(Request.Head.substr(0, Request.Head.find("\r\n")), " ");
        Request.Method = First.size() > 0 ? First[0] : FString();
        Request.Path = First.size() > 1 ? First[1] : FString();
        MostOpen = std::max(MostOpen.load(), 1 + Backlog());
        FReply Reply;
        {
            std::lock_guard Lock(Mutex);
            Received.push_back(Request);
            if (!Pending.empty())
            {
                Reply = Pending.front();
                Pending.pop_front();
            }
        }
        if (Reply.bSilent)
        {
            // Hold the line until the game gives up (it closes its end) or the stub stops.
            while (!bStop)
            {
                pollfd Wait{Client, POLLIN, 0};
                if (::poll(&Wait, 1, 20) > 0 && ::recv(Client, Buffer, sizeof(Buffer), 0) <= 0)
                {
                    break;
                }
            }
            return;
        }
        const FString Text = Str::Printf("HTTP/1.1 %d Stub\r\nContent-Length: %d\r\nConnection: close\r\n\r\n", Reply.Code, int32(Reply.Body.size())) + Reply.Body;
        ::send(Client, Text.data(), Text.size(), MSG_NOSIGNAL);
    }

    int Listener = -1;
    int32 Port = 0;
    std::atomic<bool> bStop{false};
    std::atomic<int32> MostOpen{0};
    mutable std::mutex Mutex;
    std::deque<FReply> Pending;
    TArray<FRequest> Received;
    std::thread Thread;
};

/// A game instance with its field notes, in a saved folder of the test's own.
class FZorvFieldNotesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        PreviousSaved = FPaths::ProjectSavedDir();
        FPaths::SetProjectSavedDir(TempDir.Get() + "/Saved");
        FZorvTester::ResetForTests();
        GameInstance = NewObject<UGameInstance>();
        GameInstance->Init();
        Notes = UZorvFieldNotes::Get(GameInstance);
        ASSERT_NE(Notes, nullptr);
        Notes->NextRescanTime = -1;
    }
    void TearDown() override
    {
        GameInstance->Shutdown();
        GameInstance->MarkAsGarbage();
        // Completions still queued belong to the game instance that is gone.
        RunPendingGameThreadTasks();
        FZorvTester::ResetForTests();
        FPaths::SetProjectSavedDir(PreviousSaved);
    }

    /// Pumps the game thread's queue until Done says yes; false after Seconds.
    template <typename F> static bool PumpUntil(F&& Done, double Seconds = 10)
    {
        const double Until = FPlatformTime::Seconds() + Seconds;
        while (!Done())
        {
            if (FPlatformTime::Seconds() > Until)
            {
                return false;
            }
            RunPendingGameThreadTasks();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    /// Pumps the game thread's queue until Done says yes, with no clock of its own while any of
    /// Requests is still out: each ends by its own time-out, and its completion then runs, so a
    /// slow machine waits longer instead of failing. False once every request has finished and
    /// their completions (queued as they finish) have had a second to run without Done.
    template <typename F> static bool PumpUntilAnswered(F&& Done, const TArray<TSharedPtr<FZorvHttpRequest>>& Requests)
    {
        double AllFinishedAt = -1.0;
        while (!Done())
        {
            const bool bAllFinished = std::all_of(Requests.begin(), Requests.end(), [](const TSharedPtr<FZorvHttpRequest>& R) {
                return !R || R->GetStatus() == FZorvHttpRequest::EStatus::Finished;
            });
            if (!bAllFinished)
            {
                AllFinishedAt = -1.0;
            }
            else if (AllFinishedAt < 0.0)
            {
                AllFinishedAt = FPlatformTime::Seconds();
            }
            else if (FPlatformTime::Seconds() > AllFinishedAt + 1.0)
            {
                RunPendingGameThreadTasks();
                return Done();
            }
            RunPendingGameThreadTasks();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    /// Writes a pending item with the given local block (and a JPEG of Photo bytes when given).
    static void WritePending(const FString& Id, const FZorvJson& Local, const FString& Photo = "")
    {
        FZorvJson Item;
        Item["schema"] = 1;
        Item["id"] = Id;
        Item["text"] = "note " + Id;
        Item["screenshot_jpg_b64"] = "";
        Item["local"] = Local;
        const TArray<uint8> Jpeg(Photo.begin(), Photo.end());
        ASSERT_TRUE(UZorvFieldNotes::WriteNoteFiles(Id, Item, Photo.empty() ? nullptr : &Jpeg, nullptr));
    }
    static FZorvJson NoteLocal(const FString& Jpg = "") { return {{"kind", "note"}, {"jpg", Jpg}, {"log", ""}, {"log_full", false}, {"autotest", false}}; }
    static bool Exists(const FString& Folder, const FString& File) { return FFileManager::Get().FileExists(FPaths::Combine(Folder, File)); }
    static FString ReadText(const FString& Path)
    {
        FString Text;
        FFileManager::Get().LoadFileToString(Text, Path);
        return Text;
    }

    FScopedTempDir TempDir;
    FString PreviousSaved;
    UGameInstance* GameInstance = nullptr;
    UZorvFieldNotes* Notes = nullptr;
};
