#pragma once
// FZorvHttpRequest: one HTTP request to the notes service, run by libcurl on a thread of its
// own so the game never waits on the network; its completion runs on the game thread (through
// the game-thread queue, at the engine's next pump) unless it was unbound or cancelled first.
// A request destroyed while it runs finishes its exchange unheard (a last heartbeat at shutdown
// still goes out); Cancel stops it at once.
//
// Only two kinds of address are ever contacted: https:// to any host, and plain http:// to
// 127.0.0.1 (the local stub the tests run). Anything else is refused before a byte is sent,
// because uploads carry the deployment key and the player's notes. Redirects are not followed,
// for the same reason. Create and drive on the game thread.

#include "Engine/Core/CoreTypes.h"

#include <atomic>

class FZorvHttpRequest
{
public:
    enum class EStatus : uint8
    {
        NotStarted,
        Processing,
        Finished,
    };
    /// Called on the game thread with the finished request and whether a connection was made
    /// (false: the host could not be reached at all).
    using FOnComplete = TFunction<void(const FZorvHttpRequest& Request, bool bConnected)>;

    FZorvHttpRequest(FString InUrl, FString InVerb);
    ~FZorvHttpRequest();
    FZorvHttpRequest(const FZorvHttpRequest&) = delete;
    FZorvHttpRequest& operator=(const FZorvHttpRequest&) = delete;

    void SetHeader(const FString& Name, const FString& Value);
    void SetContent(FString Body) { Content = std::move(Body); }
    /// Seconds the whole exchange may take before it ends without an answer.
    void SetTimeout(double Seconds) { TimeoutSeconds = Seconds; }
    void OnComplete(FOnComplete Callback) { Completion = std::move(Callback); }
    /// Drops the completion: a reply that arrives later changes nothing.
    void Unbind() { Completion = nullptr; }

    /// Starts the request. False when it cannot be started: the address is not one of the two
    /// allowed kinds (the request then counts as finished), or it was started before. The
    /// completion is then never called.
    bool Process();
    /// Stops a running exchange at once; the completion is not called.
    void Cancel();

    EStatus GetStatus() const;
    /// The status code of the reply; 0 when none came.
    int32 GetResponseCode() const;
    /// The reply's body (at most 64 KB are kept).
    FString GetResponseBody() const;
    const FString& GetUrl() const { return Url; }
    /// The header values sent, by name; for tests. Never logged.
    FString GetHeader(const FString& Name) const;

    /// Whether Url may be contacted: https:// with a host, or http:// to host 127.0.0.1.
    static bool IsAllowedUrl(FStringView Url);
    /// The address as it may appear in a log line: scheme, host, port and path; never user
    /// name, password, query or fragment. "(no address)" when it does not parse.
    static FString LoggableUrl(FStringView Url);

private:
    struct FShared;
    FString Url;
    FString Verb;
    TArray<std::pair<FString, FString>> Headers;
    FString Content;
    double TimeoutSeconds = 30;
    FOnComplete Completion;
    TSharedPtr<FShared> Shared;
};
