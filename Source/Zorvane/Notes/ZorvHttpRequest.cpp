#include "Zorvane/Notes/ZorvHttpRequest.h"

#include "Engine/Core/StringUtil.h"
#include "Engine/Core/Tasks/GameThreadQueue.h"

#include <curl/curl.h>

#include <mutex>
#include <thread>

namespace
{
constexpr size_t MaxReplyBytes = 64 * 1024;

void InitCurlOnce()
{
    static std::once_flag Once;
    std::call_once(Once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct FUrlParts
{
    FString Scheme;
    FString Host;
    FString Port;
    FString Path;
};

/// Parses an address with libcurl's own URL parser, so the host checked is the host curl talks
/// to (a user name before "@" cannot pass for the host).
bool ParseUrl(FStringView Text, FUrlParts& Out)
{
    InitCurlOnce();
    CURLU* Handle = curl_url();
    if (!Handle)
    {
        return false;
    }
    const FString Copy(Text);
    bool bOk = curl_url_set(Handle, CURLUPART_URL, Copy.c_str(), 0) == CURLUE_OK;
    const auto Part = [Handle](CURLUPart Which, FString& Into) {
        char* Value = nullptr;
        if (curl_url_get(Handle, Which, &Value, 0) == CURLUE_OK && Value)
        {
            Into = Value;
        }
        curl_free(Value);
    };
    if (bOk)
    {
        Part(CURLUPART_SCHEME, Out.Scheme);
        Part(CURLUPART_HOST, Out.Host);
        Part(CURLUPART_PORT, Out.Port);
        Part(CURLUPART_PATH, Out.Path);
        Out.Scheme = Str::ToLower(Out.Scheme);
        Out.Host = Str::ToLower(Out.Host);
    }
    curl_url_cleanup(Handle);
    return bOk && !Out.Host.empty();
}
} // namespace

struct FZorvHttpRequest::FShared
{
    std::atomic<bool> bCancel{false};
    /// The request object is gone: the exchange runs to its end, but nobody hears of it.
    std::atomic<bool> bOrphaned{false};
    std::atomic<EStatus> Status{EStatus::NotStarted};
    mutable std::mutex Mutex;
    int32 Code = 0;
    bool bConnected = false;
    FString Reply;
};

FZorvHttpRequest::FZorvHttpRequest(FString InUrl, FString InVerb) : Url(std::move(InUrl)), Verb(std::move(InVerb)), Shared(std::make_shared<FShared>()) {}

FZorvHttpRequest::~FZorvHttpRequest()
{
    // The thread holds its own share of the state and finishes the exchange (a last heartbeat
    // at shutdown still goes out); its completion is dropped.
    Shared->bOrphaned = true;
}

void FZorvHttpRequest::SetHeader(const FString& Name, const FString& Value)
{
    for (auto& Header : Headers)
    {
        if (Str::EqualsIgnoreCase(Header.first, Name))
        {
            Header.second = Value;
            return;
        }
    }
    Headers.emplace_back(Name, Value);
}

FString FZorvHttpRequest::GetHeader(const FString& Name) const
{
    for (const auto& Header : Headers)
    {
        if (Str::EqualsIgnoreCase(Header.first, Name))
        {
            return Header.second;
        }
    }
    return {};
}

bool FZorvHttpRequest::IsAllowedUrl(FStringView Text)
{
    FUrlParts Parts;
    if (!ParseUrl(Text, Parts))
    {
        return false;
    }
    return Parts.Scheme == "https" || (Parts.Scheme == "http" && Parts.Host == "127.0.0.1");
}

FString FZorvHttpRequest::LoggableUrl(FStringView Text)
{
    FUrlParts Parts;
    if (!ParseUrl(Text, Parts))
    {
        return "(no address)";
    }
    return Parts.Scheme + "://" + Parts.Host + (Parts.Port.empty() ? FString() : ":" + Parts.Port) + Parts.Path;
}

bool FZorvHttpRequest::Process()
{
    if (Shared->Status != EStatus::NotStarted)
    {
        return false;
    }
    if (!IsAllowedUrl(Url))
    {
        Shared->Status = EStatus::Finished;
        return false;
    }
    InitCurlOnce();
    Shared->Status = EStatus::Processing;
    // The completion is read on the game thread when the reply is handed back, so a request
    // unbound meanwhile stays silent. The request itself may be gone by then: a weak handle.
    struct FJob
    {
        FString Url, Verb, Content;
        TArray<std::pair<FString, FString>> Headers;
        double TimeoutSeconds;
    };
    FJob Job{Url, Verb, Content, Headers, TimeoutSeconds};
    TSharedPtr<FShared> State = Shared;
    std::weak_ptr<FShared> WeakState = Shared;
    const FZorvHttpRequest* Self = this;
    std::thread([Job = std::move(Job), State, WeakState, Self]() {
        CURL* Curl = curl_easy_init();
        CURLcode Result = CURLE_FAILED_INIT;
        long Code = 0;
        FString Reply;
        if (Curl)
        {
            curl_slist* List = nullptr;
            for (const auto& [Name, Value] : Job.Headers)
            {
                List = curl_slist_append(List, (Name + ": " + Value).c_str());
            }
            // curl would add "Expect: 100-continue" to larger bodies and wait for it.
            List = curl_slist_append(List, "Expect:");
            curl_easy_setopt(Curl, CURLOPT_URL, Job.Url.c_str());
            curl_easy_setopt(Curl, CURLOPT_PROTOCOLS_STR, "http,https");
            curl_easy_setopt(Curl, CURLOPT_FOLLOWLOCATION, 0L);
            // The key and the notes go only where the address says: a proxy named by the
            // environment (http_proxy, https_proxy, all_proxy) was not chosen by the player and
            // would see the plain-http loopback exchange whole, key header and all. The game has
            // no proxy setting of its own, so none is ever used.
            curl_easy_setopt(Curl, CURLOPT_PROXY, "");
            curl_easy_setopt(Curl, CURLOPT_NOSIGNAL, 1L);
            curl_easy_setopt(Curl, CURLOPT_HTTPHEADER, List);
            curl_easy_setopt(Curl, CURLOPT_CUSTOMREQUEST, Job.Verb.c_str());
            if (Job.Verb == "POST")
            {
                curl_easy_setopt(Curl, CURLOPT_POST, 1L);
                curl_easy_setopt(Curl, CURLOPT_POSTFIELDS, Job.Content.data());
                curl_easy_setopt(Curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(Job.Content.size()));
            }
            curl_easy_setopt(Curl, CURLOPT_TIMEOUT_MS, long(Job.TimeoutSeconds * 1000));
            curl_easy_setopt(Curl, CURLOPT_CONNECTTIMEOUT_MS, long(std::min(Job.TimeoutSeconds, 10.0) * 1000));
            using FWrite = size_t (*)(char*, size_t, size_t, void*);
            FWrite Write = [](char* Data, size_t Size, size_t Count, void* User) -> size_t {
                FString& Into = *static_cast<FString*>(User);
                const size_t Bytes = Size * Count;
                Into.append(Data, std::min(Bytes, MaxReplyBytes - std::min(MaxReplyBytes, Into.size())));
                return Bytes;
            };
            curl_easy_setopt(Curl, CURLOPT_WRITEFUNCTION, Write);
            curl_easy_setopt(Curl, CURLOPT_WRITEDATA, &Reply);
            using FProgress = int (*)(void*, curl_off_t, curl_off_t, curl_off_t, curl_off_t);
            FProgress Progress = [](void* User, curl_off_t, curl_off_t, curl_off_t, curl_off_t) -> int {
                return static_cast<FShared*>(User)->bCancel ? 1 : 0;
            };
            curl_easy_setopt(Curl, CURLOPT_NOPROGRESS, 0L);
            curl_easy_setopt(Curl, CURLOPT_XFERINFOFUNCTION, Progress);
            curl_easy_setopt(Curl, CURLOPT_XFERINFODATA, State.get());
            Result = curl_easy_perform(Curl);
            curl_easy_getinfo(Curl, CURLINFO_RESPONSE_CODE, &Code);
            curl_slist_free_all(List);
            curl_easy_cleanup(Curl);
        }
        {
            std::lock_guard Lock(State->Mutex);
            State->Code = Result == CURLE_OK ? int32(Code) : 0;
            State->bConnected = Result != CURLE_COULDNT_CONNECT && Result != CURLE_COULDNT_RESOLVE_HOST && Result != CURLE_FAILED_INIT;
            State->Reply = std::move(Reply);
        }
        State->Status = EStatus::Finished;
        FGameThreadQueue::Get().Enqueue([WeakState, Self]() {
            const TSharedPtr<FShared> Alive = WeakState.lock();
            // A request destroyed or cancelled meanwhile has no one left to tell.
            if (!Alive || Alive->bCancel || Alive->bOrphaned)
            {
                return;
            }
            if (Self->Completion)
            {
                const FOnComplete Callback = Self->Completion;
                bool bConnected = false;
                {
                    std::lock_guard Lock(Alive->Mutex);
                    bConnected = Alive->bConnected;
                }
                Callback(*Self, bConnected);
            }
        });
    }).detach();
    return true;
}

void FZorvHttpRequest::Cancel() { Shared->bCancel = true; }

FZorvHttpRequest::EStatus FZorvHttpRequest::GetStatus() const { return Shared->Status; }

int32 FZorvHttpRequest::GetResponseCode() const
{
    std::lock_guard Lock(Shared->Mutex);
    return Shared->Code;
}

FString FZorvHttpRequest::GetResponseBody() const
{
    std::lock_guard Lock(Shared->Mutex);
    return Shared->Reply;
}
