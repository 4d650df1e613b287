/*
 * Runs both ends of the game's networking on top of a transport that delivers events and bytes.
 * Tick polls the transport, and HandleEvent and HandleMessage turn what arrives into handshake
 * steps, object copies and remote calls. On a server the tick then closes stalled joiners and
 * sends each open connection the differences between an object's current wire bytes and that
 * connection's shadow. A client walks from hello through welcome and map load to open, then builds
 * copies by net id and applies updates to them. Closing or refusing a connection destroys its
 * record, so callers stop using the reference afterwards and message handlers report success in
 * that case.
 */
#include "Engine/Net/NetDriver.h"

#include "Engine/Asset/AssetRegistry.h"
#include "Engine/Core/LogRateLimit.h"
#include "Engine/Core/PlatformTime.h"
#include "Engine/Core/ScopedKnownNames.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Object/Archive.h"
#include "Engine/Object/Class.h"
#include "Engine/Object/Property.h"
#include "Engine/Object/SoftObjectPath.h"

#include <algorithm>
#include <cmath>

namespace
{
// Every message starts with its type byte.
enum EMessageType : uint8
{
    // These numbers are the wire format. Both ends switch on them, so giving a type another number
    // makes peers with the same ProtocolVersion misread each other.
    MSG_Hello = 1,   // client -> server: magic, protocol, build id, name, unique id, options
    MSG_Welcome = 2, // server -> client: connection id, unique id, host name, map URL
    MSG_Refuse = 3,  // server -> client: failure kind, reason
    MSG_Ready = 4,   // client -> server: the map is loaded
    MSG_Spawn = 10,  // server -> client: net id, class path, name, owned flag, transform, properties
    MSG_Update = 11, // server -> client: net id, transform flag (and transform), properties
    MSG_Destroy = 12, // server -> client: net id
    MSG_Call = 20,   // both: net id, subobject, function, arguments
    MSG_Travel = 30, // server -> client: map URL
};

constexpr uint32 HelloMagic = 0x54454E5Au; // "ZNET"
// Compared for equality in ReceiveHello; a client with another number is refused as outdated. The
// layout of the hello itself has to stay readable across versions, or the client gets a strike
// instead of the reason.
constexpr uint16 ProtocolVersion = 1;
// A peer that keeps sending garbage or calls the host refuses is not worth the log lines or the
// frame time: this many within one window of seconds closes its connection. A player whose calls
// are now and then refused (a dig a lagging client thought in reach) stays well below it.
constexpr int32 MaxMalformedPerConnection = 50;
// Length of the strike window in driver seconds. Strike starts a new window with a count of zero
// once this much time has passed since the last one began.
constexpr double MalformedWindowSeconds = 10.0;

bool ReadText(FArchiveReader& Ar, FString& Out, size_t MaxBytes)
{
    return Ar.ReadString(Out, MaxBytes);
}

// Counts, indexes and sizes in updates are small: 7 bits a byte keeps most of them to one.
void WriteVarUInt(FArchiveWriter& Ar, uint32 Value)
{
    // Low bits go first, and the high bit says that more bytes follow. 300 is written as 0xAC (its
    // low seven bits, 0x2C, plus the high bit) and then 0x02; 127 still fits in one byte.
    while (Value >= 0x80)
    {
        Ar.Write<uint8>(static_cast<uint8>(Value | 0x80));
        Value >>= 7;
    }
    Ar.Write<uint8>(static_cast<uint8>(Value));
}

bool ReadVarUInt(FArchiveReader& Ar, uint32& Out)
{
    Out = 0;
    // Five bytes at most, at shifts 0, 7, 14, 21 and 28, which cover 32 bits.
    for (int32 Shift = 0; Shift < 35; Shift += 7)
    {
        const uint8 Byte = Ar.Read<uint8>();
        // The fifth byte has room for four bits only. A larger value there would overflow 32 bits
        // or ask for a sixth byte, so it fails the whole archive.
        if (Ar.IsError() || (Shift == 28 && Byte > 0x0F))
        {
            Ar.SetError();
            return false;
        }
        Out |= static_cast<uint32>(Byte & 0x7F) << Shift;
        if ((Byte & 0x80) == 0)
        {
            return true;
        }
    }
    Ar.SetError();
    return false;
}

// The length counts bytes, not characters, and no terminator is written; ReadShortText relies on
// both.
void WriteShortText(FArchiveWriter& Ar, const FString& Text)
{
    WriteVarUInt(Ar, static_cast<uint32>(Text.size()));
    Ar.WriteBytes(Text.data(), Text.size());
}

bool ReadShortText(FArchiveReader& Ar, FString& Out, size_t MaxBytes)
{
    uint32 Length = 0;
    // The length comes from the peer, so it is checked against the limit and against the bytes
    // really present before anything is allocated for it.
    if (!ReadVarUInt(Ar, Length) || Length > MaxBytes || !Ar.HasBytes(Length))
    {
        Ar.SetError();
        return false;
    }
    Out.resize(Length);
    // An empty text is a success without a read.
    return Length == 0 || Ar.ReadBytes(Out.data(), Length);
}

// Text from a peer passes through here before it is stored, shown or logged. Stripping comes
// before cutting, so removed characters do not use up any of MaxBytes.
FString CleanText(const FString& Text, size_t MaxBytes)
{
    FString Clean = Str::StripControlChars(Text);
    Str::CutUtf8(Clean, MaxBytes);
    return Clean;
}

/// The objects whose properties replicate with Object: itself, then its direct subobjects
/// (components) that have replicated properties, in creation order.
void GatherParts(UObject* Object, TArray<UObject*>& OutParts)
{
    OutParts.clear();
    // The object itself is part 0. WriteChanges depends on this when it writes an empty name for
    // that part.
    OutParts.push_back(Object);
    for (UObject* Inner : Object->GetInnerObjects())
    {
        // Parts without replicated properties would only add empty lists to every shadow, so they
        // are left out here. FindPart still finds them, since calls may target them.
        if (IsValid(Inner) && !Inner->GetClass()->GetPropertyList().GetReplicatedProperties().empty())
        {
            OutParts.push_back(Inner);
        }
    }
}

// Turns a part name from the wire back into an object: the empty name means the object itself, any
// other a valid direct subobject of that name. Deeper levels are not searched, and null means no
// such part.
UObject* FindPart(UObject* Object, const FString& Name)
{
    if (Name.empty())
    {
        return Object;
    }
    for (UObject* Inner : Object->GetInnerObjects())
    {
        if (IsValid(Inner) && Inner->GetName() == Name)
        {
            return Inner;
        }
    }
    return nullptr;
}

// The host's own machine (test crews, several players on one computer) is one player's doing:
// the per-address limits are for other machines.
bool IsPerAddressLimited(const FString& Address)
{
    // An empty address is one the transport did not know; counting those together would make
    // strangers share one limit.
    return !Address.empty() && !Str::StartsWith(Address, "127.");
}

/// Object references in remote calls. On the wire: a tag byte, then for 1 the net id and the
/// part's name (empty: the object itself), for 2 an asset's path, for 0 nothing (none). A host
/// reading a client's call (From set) finds net ids only among the objects sent to that
/// connection and paths only among the assets already loaded: one lookup each, never a search
/// of every object or a load, and anything else fails the read (a refused call, and a strike).
class FNetCallReferences final : public IObjectReferenceMap
{
public:
    // InFrom is the connection whose call is being read, and null when writing or when reading
    // what the host sent. bInReplicatedState selects the form that carries both net id and path.
    FNetCallReferences(const FNetDriver& InDriver, const FNetConnection* InFrom, bool bInReplicatedState = false)
        : Driver(InDriver), From(InFrom), bReplicatedState(bInReplicatedState)
    {
    }
    /// A client reading replicated state: the net ids it names that have no copy here yet
    /// are added to OutMissing, so the value can be read again once they arrive.
    FNetCallReferences(const FNetDriver& InDriver, TArray<uint32>& OutMissing) : Driver(InDriver), From(nullptr), bReplicatedState(true), Missing(&OutMissing) {}

    void WriteReference(FArchiveWriter& Ar, const UObject* Object) const override
    {
        uint32 NetId = Object ? Driver.GetNetId(Object) : 0;
        FString Part;
        // An object without a net id of its own may be a subobject of one that has it. A component
        // is then written as its owner's id plus its own name; only this one level up is tried.
        if (Object && NetId == 0 && Object->GetOuter())
        {
            NetId = Driver.GetNetId(Object->GetOuter());
            Part = Object->GetName();
        }
        if (!Object)
        {
            Ar.Write<uint8>(RefNone);
        }
        else if (NetId != 0 && bReplicatedState)
        {
            // Replicated state names the object by net id, and by path for a machine that has
            // not been sent it yet (its copy may come in a later update).
            Ar.Write<uint8>(RefNetIdOrPath);
            // Id, part name and path are written in the order ReadReference takes them apart for
            // this tag.
            WriteVarUInt(Ar, NetId);
            WriteShortText(Ar, Part);
            WriteShortText(Ar, FSoftObjectPath(Object).ToString());
        }
        else if (NetId != 0)
        {
            Ar.Write<uint8>(RefNetId);
            WriteVarUInt(Ar, NetId);
            WriteShortText(Ar, Part);
        }
        else
        {
            // Neither the object nor its outer is replicated, so the path is the only name the
            // other side could know it by.
            Ar.Write<uint8>(RefAssetPath);
            WriteShortText(Ar, FSoftObjectPath(Object).ToString());
        }
    }

    // Returning false fails the value being read, and with it the update or call. A reference that
    // is merely null is reported by returning true with OutObject null.
    bool ReadReference(FArchiveReader& Ar, UObject*& OutObject) const override
    {
        OutObject = nullptr;
        const uint8 Tag = Ar.Read<uint8>();
        if (Ar.IsError())
        {
            return false;
        }
        if (Tag == RefNone)
        {
            return true;
        }
        if (Tag == RefNetId)
        {
            uint32 NetId = 0;
            FString Part;
            if (!ReadVarUInt(Ar, NetId) || !ReadShortText(Ar, Part, NetLimits::MaxIdentifierBytes))
            {
                return false;
            }
            // The shadows list what this connection has been sent, so a client can name only
            // objects it has been told of. An id outside that list fails just like one that does
            // not exist.
            if (From && !From->Shadows.contains(NetId))
            {
                return false;
            }
            UObject* Object = Driver.FindObject(NetId);
            OutObject = Object ? FindPart(Object, Part) : nullptr;
            // For this tag an unknown object or part is an error, not a null reference; a call
            // must not run with an argument silently missing.
            return OutObject != nullptr;
        }
        // Only the host's replicated state uses this tag. When a client's call is read, From is
        // set and the tag falls through to the failure at the end.
        if (Tag == RefNetIdOrPath && !From)
        {
            uint32 NetId = 0;
            FString Part, Path;
            if (!ReadVarUInt(Ar, NetId) || !ReadShortText(Ar, Part, NetLimits::MaxIdentifierBytes) ||
                !ReadShortText(Ar, Path, NetLimits::MaxIdentifierBytes))
            {
                return false;
            }
            UObject* Object = Driver.FindObject(NetId);
            // With a local copy at hand only its part is looked up. The path is tried when the net
            // id has no copy here, and may yield null as well.
            OutObject = Object ? FindPart(Object, Part) : FSoftObjectPath(Path).TryLoad();
            if (!Object && Missing)
            {
                // Noted even if the path did find something, so that the value is read again and
                // points at the copy belonging to this net id once that arrives.
                Missing->push_back(NetId);
            }
            // A null result is accepted here, because one reference that cannot be resolved yet
            // must not throw away the rest of the update.
            return true;
        }
        if (Tag == RefAssetPath)
        {
            FString Path;
            if (!ReadShortText(Ar, Path, NetLimits::MaxIdentifierBytes))
            {
                return false;
            }
            if (From)
            {
                // A client's path is matched against loaded objects only, so a call cannot make
                // the host load assets. No match fails the read.
                OutObject = FAssetRegistry::Get().FindLoadedObject(Path);
                return OutObject != nullptr;
            }
            // The host's word: load what it names, as its replicated references do.
            OutObject = FSoftObjectPath(Path).TryLoad();
            return true;
        }
        // Unknown tags, and RefNetIdOrPath from a client, end here.
        return false;
    }

private:
    enum : uint8
    {
        // Wire values, shared by both ends like the message types.
        RefNone = 0,
        RefNetId = 1,
        RefAssetPath = 2,
        RefNetIdOrPath = 3,
    };
    // Held by reference: the driver owns two of these maps itself, and the others live on the
    // stack of its methods, so none outlives it.
    const FNetDriver& Driver;
    const FNetConnection* From;
    bool bReplicatedState = false;
    // The caller's list, filled through this pointer even though ReadReference is const. Null when
    // nobody wants to know which ids were missing.
    TArray<uint32>* Missing = nullptr;
};
} // namespace

// The two reference maps store *this while the driver is still being built; they only keep the
// reference and first use it in later calls.
FNetDriver::FNetDriver(TUniquePtr<INetTransport> InTransport, UObject* InRoot, FNetDriverSettings InSettings)
    : Transport(std::move(InTransport)), CallReferences(std::make_unique<FNetCallReferences>(*this, nullptr)),
      StateReferences(std::make_unique<FNetCallReferences>(*this, nullptr, true)), Root(InRoot),
      RootKey(InRoot), Settings(std::move(InSettings))
{
    // Registers the driver under its root object, so that calls made on objects of that world
    // reach RouteCall of this driver. RootKey is kept beside the weak Root because the entry has
    // to be removed under the same key even after the root object is gone.
    NetPrivate::SetRouter(RootKey, this);
}

FNetDriver::~FNetDriver()
{
    // Shutdown runs while the router entry still exists. bShutdown is already set when the logout
    // handlers run, so a remote call they make is turned down by RouteCall.
    Shutdown();
    NetPrivate::SetRouter(RootKey, nullptr);
}

void FNetDriver::SetRoot(UObject* NewRoot)
{
    // The old entry goes before RootKey is overwritten; afterwards its key would be lost and calls
    // of the old world would still be routed here.
    NetPrivate::SetRouter(RootKey, nullptr);
    Root = TWeakObjectPtr<UObject>(NewRoot);
    RootKey = NewRoot;
    NetPrivate::SetRouter(RootKey, this);
}

// --- Starting and stopping ---

bool FNetDriver::Listen(uint16 Port, FString& OutError, const FString& Address)
{
    // The transport keeps many more peers than the site has players, so that idle or half-open
    // sockets (closed by the hello time-out) lock nobody out and a joiner refused for a full
    // site still gets the reason instead of silence.
    TransportSlots = std::max(NetLimits::MaxTransportPeers, Settings.MaxPlayers + 1);
    if (!Transport->Listen(Address, Port, TransportSlots, OutError))
    {
        UE_LOG(LogNet, Error, "Could not listen on port %u: %s", unsigned(Port), OutError.c_str());
        RaiseFailure(ENetworkFailure::NetDriverListenFailure, OutError);
        return false;
    }
    // Set only once the transport listens, so a failed Listen leaves the driver without the server
    // role.
    bServer = true;
    // Lets a driver that was shut down run again; Tick and RouteCall do nothing while this flag is
    // set.
    bShutdown = false;
    UE_LOG(LogNet, Log, "Listening on port %u for up to %d players (build %s)", unsigned(Port), Settings.MaxPlayers,
           Settings.BuildId.c_str());
    return true;
}

// Returns true when the attempt is under way, not when the player is in. What became of it arrives
// later: OnLoadMap after a welcome, OnNetworkFailure after a refusal, a lost connection or a
// time-out. On a server the hello is answered by ReceiveHello.
bool FNetDriver::Connect(const FString& Host, uint16 Port, const FString& PlayerName, const FString& UniqueNetId, FString& OutError,
                         const FString& Options)
{
    const FNetPeerId Peer = Transport->Connect(Host, Port, OutError);
    // Peer 0 stands for no connection, and OutError then holds the transport's reason. No failure
    // event is raised, as the caller learns of it directly.
    if (Peer == 0)
    {
        UE_LOG(LogNet, Warning, "Could not join %s:%u: %s", Host.c_str(), unsigned(Port), OutError.c_str());
        return false;
    }
    bClient = true;
    bShutdown = false;
    ServerConnection = std::make_unique<FNetConnection>();
    ServerConnection->Peer = Peer;
    // Two clocks are in use. ConnectTime is measured on the stall clock, which ClientHandshakeWait
    // compares it with, while LastReceiveTime uses Time, the sum of the tick deltas.
    ServerConnection->ConnectTime = StallNow();
    ServerConnection->LastReceiveTime = Time;
    // A negative value means no frame has run since this connect. ClientHandshakeWait then starts
    // its count at the first frame.
    ClientLastTick = -1.0;
    PendingPlayerName = CleanText(PlayerName, NetLimits::MaxPlayerNameBytes);
    PendingUniqueNetId = CleanText(UniqueNetId, NetLimits::MaxHandshakeTextBytes);
    PendingOptions = CleanText(Options, NetLimits::MaxHandshakeTextBytes);
    UE_LOG(LogNet, Log, "Joining %s:%u as %s", Host.c_str(), unsigned(Port), PendingPlayerName.c_str());
    // The hello goes with the connection, not at our next frame: the host gives a new connection
    // only a few seconds, and this machine may be busy for longer before its loop runs.
    TArray<uint8> Bytes;
    FArchiveWriter Ar(Bytes);
    // The fields and their order must match ReceiveHello, which also rejects a hello with bytes
    // left over.
    Ar.Write<uint8>(MSG_Hello);
    Ar.Write<uint32>(HelloMagic);
    Ar.Write<uint16>(ProtocolVersion);
    Ar.WriteString(Settings.BuildId);
    Ar.WriteString(PendingPlayerName);
    Ar.WriteString(PendingUniqueNetId);
    Ar.WriteString(PendingOptions);
    SendMessage(*ServerConnection, ENetChannelType::Reliable, std::move(Bytes));
    Transport->Flush();
    return true;
}

void FNetDriver::Shutdown()
{
    // The flag is set before any handler runs, so a second call, from a logout handler or the
    // destructor, returns at once.
    if (bShutdown)
    {
        return;
    }
    bShutdown = true;
    for (auto& Pair : Connections)
    {
        // Only connections that were logged in get a logout; a joiner still loading never had a
        // login to undo.
        if (Pair.second->State == ENetConnectionState::Open && OnLogout)
        {
            OnLogout(*Pair.second);
        }
        Transport->Disconnect(Pair.second->Peer);
    }
    Connections.clear();
    ConnectionOfPeer.clear();
    if (ServerConnection)
    {
        // The record is kept and marked closed, so late use of ServerConnection finds a closed
        // connection instead of null.
        ServerConnection->State = ENetConnectionState::Closed;
        Transport->Disconnect(ServerConnection->Peer);
    }
    // Flushed before the transport stops, so that what is still queued has its chance to leave.
    Transport->Flush();
    Transport->Shutdown();
}

// --- Frame ---

void FNetDriver::Tick(double DeltaSeconds)
{
    if (bShutdown)
    {
        return;
    }
    // A negative delta counts as zero, so Time never runs backwards and neither do the update
    // times and log windows built on it.
    Time += std::max(0.0, DeltaSeconds);

    TArray<FNetTransportEvent> Events;
    Transport->Poll(Events, NetLimits::MaxEventsPerTick);
    for (FNetTransportEvent& Event : Events)
    {
        HandleEvent(Event);
    }

    if (bServer)
    {
        // Joiners that never say hello, or never finish loading the map, do not keep a slot. A
        // client that has loaded and waits for the host's own travel is not stalled.
        TArray<std::pair<uint32, const char*>> Stale;
        // Only ids are collected here. CloseConnection erases from Connections, which would
        // invalidate this loop's iterator.
        for (auto& Pair : Connections)
        {
            const FNetConnection& Connection = *Pair.second;
            const double InStage = StallNow() - Connection.StageTime;
            if (Connection.State == ENetConnectionState::AwaitingHello && InStage > NetLimits::HelloTimeoutSeconds)
            {
                Stale.emplace_back(Pair.first, "no hello in time");
            }
            else if (Connection.State == ENetConnectionState::LoadingMap && !Connection.bClientMapLoaded &&
                     InStage > NetLimits::TimeoutSeconds)
            {
                Stale.emplace_back(Pair.first, "the map was not loaded in time");
            }
        }
        for (const auto& [Id, Reason] : Stale)
        {
            // A join that never finished makes its address wait before the next one; a player
            // whose map change after travel was slow is no such case.
            if (const FNetConnection* Connection = FindConnection(Id); Connection && !Connection->bLoggedInBefore)
            {
                // Has to come before CloseConnection, which destroys the record that holds the
                // address.
                NoteTimedOutJoin(Connection->Address);
            }
            CloseConnection(Id, Reason);
        }
        // Runs after the events, so that what a client's call changed in this tick can go out in
        // the same tick, and a player who just logged in gets its spawns at once.
        ReplicateObjects();
    }
    else if (bClient && ServerConnection && ServerConnection->State == ENetConnectionState::AwaitingHello &&
             ClientHandshakeWait() > NetLimits::HandshakeTimeoutSeconds)
    {
        // Closed first: if the transport later reports the disconnect, HandleEvent sees the state
        // and raises no second failure.
        ServerConnection->State = ENetConnectionState::Closed;
        Transport->Disconnect(ServerConnection->Peer);
        RaiseFailure(ENetworkFailure::ConnectionTimeout, "the host did not answer");
    }
    // Sends off what this tick queued: replies, spawns, updates and calls.
    Transport->Flush();
}

void FNetDriver::HandleEvent(FNetTransportEvent& Event)
{
    using EKind = FNetTransportEvent::EKind;
    if (bServer)
    {
        if (Event.Kind == EKind::Connected)
        {
            // Decided before any record exists, so a connection turned away costs nothing but the
            // disconnect and a rate-limited log line.
            if (!AdmitConnection(Event.Address))
            {
                int32 Suppressed = 0;
                if (TurnedAwayLog.Allow(Time, Suppressed))
                {
                    UE_LOG(LogNet, Log, "Turned away a connection from %s: too many unfinished ones%s", Event.Address.c_str(),
                           FLogRateLimit::SuppressedNote(Suppressed).c_str());
                }
                Transport->Disconnect(Event.Peer);
                return;
            }
            auto Connection = std::make_unique<FNetConnection>();
            Connection->Address = Event.Address;
            Connection->ConnectionId = NextConnectionId++;
            Connection->Peer = Event.Peer;
            Connection->ConnectTime = StallNow();
            Connection->LastReceiveTime = Time;
            Connection->StageTime = StallNow();
            // Transport events name the peer and the rest of the driver uses the connection id;
            // this map joins the two and must be kept in step with Connections.
            ConnectionOfPeer[Event.Peer] = Connection->ConnectionId;
            Connections[Connection->ConnectionId] = std::move(Connection);
            return;
        }
        auto Found = ConnectionOfPeer.find(Event.Peer);
        // Events can still arrive for a peer whose connection was already refused or closed here.
        // They are ignored.
        if (Found == ConnectionOfPeer.end())
        {
            return;
        }
        FNetConnection* Connection = FindConnection(Found->second);
        if (!Connection)
        {
            return;
        }
        if (Event.Kind == EKind::Received)
        {
            // The connection may be gone when this returns, so nothing after it touches the
            // record.
            HandleMessage(*Connection, Event.Channel, Event.Bytes);
        }
        else
        {
            UE_LOG(LogNet, Log, "%s %s", Connection->PlayerName.empty() ? "A joining player" : Connection->PlayerName.c_str(),
                   Event.Kind == EKind::TimedOut ? "timed out"
                   : Event.bDroppedHere          ? "was dropped: it sent more than this host could hold"
                                                 : "disconnected");
            // False because the transport itself reported the end; there is nothing left to
            // disconnect.
            DropConnection(*Connection, false);
        }
        return;
    }
    // Events of another peer, such as one from an earlier attempt to join, do not concern the
    // current server connection.
    if (!bClient || !ServerConnection || Event.Peer != ServerConnection->Peer)
    {
        return;
    }
    FNetConnection& Server = *ServerConnection;
    switch (Event.Kind)
    {
    case EKind::Connected:
        break; // the hello went with the connect
    case EKind::Received:
        HandleMessage(Server, Event.Channel, Event.Bytes);
        break;
    case EKind::Disconnected:
    case EKind::TimedOut:
        // After a refusal or a handshake time-out the state is already Closed, and the player has
        // been given a reason. This keeps the following disconnect from replacing it with a vaguer
        // one.
        if (Server.State != ENetConnectionState::Closed)
        {
            // Read before the state is overwritten: it decides whether the player hears of a join
            // that failed or of a game that was lost.
            const bool bWasPending = Server.State == ENetConnectionState::AwaitingHello;
            Server.State = ENetConnectionState::Closed;
            if (Event.Kind == EKind::TimedOut)
            {
                RaiseFailure(ENetworkFailure::ConnectionTimeout, bWasPending ? "no answer from the host" : "the host stopped answering");
            }
            else if (Event.bDroppedHere)
            {
                // The host did nothing wrong: this game fell behind reading what it sent.
                RaiseFailure(ENetworkFailure::ConnectionDropped,
                             "this game dropped the host: more arrived from it than this game could hold while busy");
            }
            else
            {
                RaiseFailure(bWasPending ? ENetworkFailure::PendingConnectionFailure : ENetworkFailure::ConnectionLost,
                             "the host closed the connection");
            }
            // Only the driver's records are dropped; the copies themselves stay with their world.
            // The failure handler has run by now and could still look them up.
            ClientObjects.clear();
            ClientNetIdOf.clear();
            PendingReferences.clear();
        }
        break;
    }
}

// Entry point for every received message, on both sides. A handler that returns false earns the
// peer a strike through this same Connection, so a handler that may have closed the connection has
// to return true.
void FNetDriver::HandleMessage(FNetConnection& Connection, ENetChannelType Channel, const TArray<uint8>& Bytes)
{
    (void)Channel;
    if (Connection.State == ENetConnectionState::Closed)
    {
        return;
    }
    if (Bytes.empty())
    {
        Malformed(Connection, "an empty message");
        return;
    }
    // The same limit that SendMessage keeps, so a peer running this code does not reach it.
    if (Bytes.size() > NetLimits::MaxMessageBytes)
    {
        Malformed(Connection, "an oversized message");
        return;
    }
    // Empty and oversized messages do not get this far and do not count as a sign of life.
    Connection.LastReceiveTime = Time;
    FArchiveReader Ar(Bytes);
    const uint8 Type = Ar.Read<uint8>();
    const bool bOk = bServer ? HandleServerMessage(Connection, Type, Ar) : HandleClientMessage(Connection, Type, Ar);
    if (!bOk)
    {
        Malformed(Connection, Str::Printf("a malformed or unexpected message of type %u", unsigned(Type)).c_str());
    }
}

// Counts, logs within the peer's own log budget, and adds a strike. On a server the strike may
// destroy Connection, which is why it comes last and callers return right after.
void FNetDriver::Malformed(FNetConnection& Connection, const char* What)
{
    ++Stats.MalformedMessages;
    int32 Suppressed = 0;
    if (Connection.MalformedLog.Allow(Time, Suppressed))
    {
        UE_LOG(LogNet, Warning, "Dropped %s from %s%s", What, WhoIs(Connection).c_str(), FLogRateLimit::SuppressedNote(Suppressed).c_str());
    }
    Strike(Connection);
}

// For calls that were readable as messages but are not allowed or could not run. It has its own
// log budget, so refused calls and malformed messages do not use up each other's lines; strikes
// are counted together.
void FNetDriver::RefuseCall(FNetConnection& Connection, const FString& Line)
{
    ++Stats.RefusedCalls;
    int32 Suppressed = 0;
    if (Connection.RefusedLog.Allow(Time, Suppressed))
    {
        UE_LOG(LogNet, Warning, "%s%s", Line.c_str(), FLogRateLimit::SuppressedNote(Suppressed).c_str());
    }
    Strike(Connection);
}

void FNetDriver::Strike(FNetConnection& Connection)
{
    // The window is fixed, not sliding: it starts with a strike and ends MalformedWindowSeconds
    // later. A strike at 100 s opens one, and a strike at 110 s opens the next with the count back
    // at one. A start that lies ahead of Time also begins anew.
    if (Time - Connection.StrikeWindowStart >= MalformedWindowSeconds || Time < Connection.StrikeWindowStart)
    {
        Connection.StrikeWindowStart = Time;
        Connection.MalformedCount = 0;
    }
    ++Connection.MalformedCount;
    // The limit itself is still allowed, so the 51st strike within one window closes the
    // connection. A client counts the host's strikes but does not leave because of them.
    if (bServer && Connection.MalformedCount > MaxMalformedPerConnection)
    {
        UE_LOG(LogNet, Warning, "Closing the connection of %s: too many malformed messages or refused calls", WhoIs(Connection).c_str());
        // Destroys Connection; neither this method nor its callers may use it afterwards.
        CloseConnection(Connection.ConnectionId, "malformed messages or refused calls");
    }
}

FString FNetDriver::WhoIs(const FNetConnection& Connection)
{
    // Before the hello there is no name yet, and the transport's peer number stands in for it.
    return Connection.PlayerName.empty() ? Str::Printf("peer %u", Connection.Peer) : Connection.PlayerName;
}

void FNetDriver::SendMessage(FNetConnection& Connection, ENetChannelType Channel, TArray<uint8> Bytes)
{
    // A message over the limit is logged and dropped here, since the receiver would only count it
    // as malformed. It does not enter the statistics.
    if (Bytes.size() > NetLimits::MaxMessageBytes)
    {
        UE_LOG(LogNet, Error, "A message of %zu bytes is over the limit of %zu and was not sent", Bytes.size(), NetLimits::MaxMessageBytes);
        return;
    }
    // Counted before the send, because the bytes are moved into the transport.
    Stats.BytesSent += Bytes.size();
    ++Stats.MessagesSent;
    Transport->Send(Connection.Peer, Channel, std::move(Bytes));
}

// --- Server side ---

bool FNetDriver::HandleServerMessage(FNetConnection& Connection, uint8 Type, FArchiveReader& Ar)
{
    // Each message is accepted only in the state it belongs to: hello once at the start, ready
    // while loading, calls when logged in. One that comes at another time counts as malformed.
    switch (Type)
    {
    case MSG_Hello:
        return Connection.State == ENetConnectionState::AwaitingHello && ReceiveHello(Connection, Ar);
    case MSG_Ready:
        if (Connection.State != ENetConnectionState::LoadingMap || Ar.Remaining() != 0)
        {
            return false;
        }
        // Remembered even if the login has to wait. It also stops the load time-out in Tick, which
        // leaves alone a client that has done its part.
        Connection.bClientMapLoaded = true;
        // While the host is still changing maps there is no world to log in to. EndTravel picks up
        // the connections flagged here.
        if (!bTravelling)
        {
            // May refuse and thereby destroy Connection; the true returned below keeps
            // HandleMessage from touching it.
            LogInIfRoom(Connection);
        }
        return true;
    case MSG_Call:
        return Connection.State == ENetConnectionState::Open && ReceiveCall(Connection, Ar);
    default:
        return false;
    }
}

// Returns false only for a hello that cannot be read. A readable one that is turned away returns
// true, since Refuse has already sent the reason and destroyed Connection.
bool FNetDriver::ReceiveHello(FNetConnection& Connection, FArchiveReader& Ar)
{
    const uint32 Magic = Ar.Read<uint32>();
    const uint16 Protocol = Ar.Read<uint16>();
    FString BuildId, Name, UniqueId, Options;
    // Every text is bounded as it is read, and trailing bytes fail the hello. The protocol number
    // is checked further down, so that an outdated client is told why.
    if (Magic != HelloMagic || !ReadText(Ar, BuildId, NetLimits::MaxHandshakeTextBytes) || !ReadText(Ar, Name, NetLimits::MaxHandshakeTextBytes) ||
        !ReadText(Ar, UniqueId, NetLimits::MaxHandshakeTextBytes) || !ReadText(Ar, Options, NetLimits::MaxHandshakeTextBytes) ||
        Ar.Remaining() != 0)
    {
        return false;
    }
    // Cleaned before it is compared and logged. The client sends its own build id as it stands, so
    // a host's BuildId has to be free of control characters and within the limit to match.
    Connection.BuildId = CleanText(BuildId, NetLimits::MaxHandshakeTextBytes);
    Connection.PlayerName = CleanText(Name, NetLimits::MaxPlayerNameBytes);
    if (Connection.PlayerName.empty())
    {
        // A name that was empty or consisted of control characters becomes "Player 7" for
        // connection 7, which is unique as connection ids are.
        Connection.PlayerName = Str::Printf("Player %u", Connection.ConnectionId);
    }
    Connection.Options = CleanText(Options, NetLimits::MaxHandshakeTextBytes);
    UE_LOG(LogNet, Log, "Join request from %s (build %s)", Connection.PlayerName.c_str(), Connection.BuildId.c_str());

    if (Protocol != ProtocolVersion || Connection.BuildId != Settings.BuildId)
    {
        Refuse(Connection, ENetworkFailure::OutdatedClient,
               Str::Printf("incompatible build: the host runs %s, this client %s", Settings.BuildId.c_str(), Connection.BuildId.c_str()));
        return true;
    }
    if (bTravelling)
    {
        Refuse(Connection, ENetworkFailure::FailureReceived, "the host is changing maps; try again in a moment");
        return true;
    }
    if (const double Wait = JoinBackoffLeft(Connection.Address); Wait > 0.0)
    {
        // Rounded up, so that 3.2 s left is told as 4 s and a player who waits that long is not
        // refused again.
        Refuse(Connection, ENetworkFailure::FailureReceived,
               Str::Printf("Joins from your address did not finish; try again in %d s.", static_cast<int32>(std::ceil(Wait))));
        return true;
    }
    // One first-time join per address may be loading at a time. Players reloading after a travel
    // do not count, so two players behind one address can still travel together.
    const bool bAddressLoading = IsPerAddressLimited(Connection.Address) && std::any_of(Connections.begin(), Connections.end(), [&](const auto& Pair) {
        return Pair.second.get() != &Connection && Pair.second->Address == Connection.Address &&
               Pair.second->State == ENetConnectionState::LoadingMap && !Pair.second->bLoggedInBefore;
    });
    if (bAddressLoading)
    {
        Refuse(Connection, ENetworkFailure::FailureReceived, "Another join from your address is still loading; try again in a moment.");
        return true;
    }
    // An early answer that spares the player the map load. It is not final: loading joiners are
    // not counted, and LogInIfRoom checks again when the map is loaded.
    if (GetNumPlayers() >= Settings.MaxPlayers)
    {
        Refuse(Connection, ENetworkFailure::FailureReceived, Str::Printf("Server full (%d/%d).", GetNumPlayers(), Settings.MaxPlayers));
        return true;
    }
    if (OnPreLogin)
    {
        // The game's own say; an empty text lets the player in, any other is sent as the reason.
        // UniqueNetId is not assigned yet at this point, while name, build, options and address
        // are.
        const FString Reason = OnPreLogin(Connection);
        if (!Reason.empty())
        {
            Refuse(Connection, ENetworkFailure::FailureReceived, Reason);
            return true;
        }
    }

    // Assigned only after all refusals, so a joiner that is turned away never occupies an id.
    Connection.UniqueNetId = FreeUniqueNetId(Connection, CleanText(UniqueId, NetLimits::MaxHandshakeTextBytes));
    SendWelcome(Connection, Settings.MapUrl);
    return true;
}

FString FNetDriver::FreeUniqueNetId(const FNetConnection& Connection, const FString& Claimed) const
{
    // A net id is the player's own and unique on the site. A missing one stays missing (the game
    // knows that player by name). A claimed id that is already here (the host's, or another
    // connection's) is not given twice: two copies of the game sharing one profile, or a joiner
    // naming another's id, become a second player of that id, ".2", ".3" and so on. The first
    // free one is taken, so such a second copy is known by the same id each time it comes back.
    if (Claimed.empty())
    {
        return Claimed;
    }
    // The host has no connection record, so its id is compared separately. The asking connection
    // is skipped, or it would collide with itself.
    const auto IsTaken = [&](const FString& Id) {
        return Id == Settings.HostUniqueNetId || std::any_of(Connections.begin(), Connections.end(), [&](const auto& Pair) {
                   return Pair.second.get() != &Connection && Pair.second->UniqueNetId == Id;
               });
    };
    if (!IsTaken(Claimed))
    {
        return Claimed;
    }
    FString Base = Claimed;
    // Leaves eight bytes for the dot and the number, so the suffixed id still fits the limit for
    // handshake texts.
    Str::CutUtf8(Base, NetLimits::MaxHandshakeTextBytes - 8);
    // Every connection holds one id at most, so one of the first that many suffixes is free.
    const int32 Tries = static_cast<int32>(Connections.size()) + 2;
    // With three connections in the map Tries is 5 and the loop tries .2 to .6. The two other
    // connections and the host can block three of those at most, so one is left.
    for (int32 Copy = 2; Copy <= Tries + 1; ++Copy)
    {
        const FString Id = Str::Printf("%s.%d", Base.c_str(), Copy);
        if (!IsTaken(Id))
        {
            UE_LOG(LogNet, Log, "%s's net id is already on the site; they join as another player of it", Connection.PlayerName.c_str());
            return Id;
        }
    }
    // An empty id means the same as for a player who sent none.
    return FString();
}

// Decides on a new connection before its hello, from the address alone. It counts what is held in
// total and from the same address, so that one machine cannot take every slot with connections
// that never finish.
bool FNetDriver::AdmitConnection(const FString& Address) const
{
    int32 HalfOpen = 0;
    int32 HalfOpenHere = 0;
    int32 Here = 0;
    for (const auto& Pair : Connections)
    {
        const FNetConnection& Connection = *Pair.second;
        // Loopback and unknown addresses are never counted as the same, so Here stays zero for
        // them and they are let in below.
        const bool bSame = IsPerAddressLimited(Address) && Connection.Address == Address;
        Here += bSame ? 1 : 0;
        if (Connection.State == ENetConnectionState::AwaitingHello)
        {
            ++HalfOpen;
            HalfOpenHere += bSame ? 1 : 0;
        }
    }
    if (Here == 0)
    {
        return true; // a machine we hold nothing of: always in while the transport has room
    }
    // A machine in a back-off keeps one connection at a time, to hear why it waits.
    const int32 MaxHere = JoinBackoffLeft(Address) > 0.0 ? 1 : NetLimits::MaxHalfOpenPerAddress;
    // A further connection from a known address needs room in three limits: half-open ones from
    // there, half-open ones overall, and the transport's slots less SlotsKeptForNewAddresses.
    // Those last slots remain for addresses that hold nothing yet.
    return HalfOpenHere < MaxHere && HalfOpen < NetLimits::MaxHalfOpenConnections &&
           static_cast<int32>(Connections.size()) < TransportSlots - NetLimits::SlotsKeptForNewAddresses;
}

// Makes an address wait longer after each join that timed out. ReceiveHello refuses it until the
// wait is over, and a successful login in LogIn wipes the record.
void FNetDriver::NoteTimedOutJoin(const FString& Address)
{
    if (!IsPerAddressLimited(Address))
    {
        return;
    }
    const double Now = StallNow();
    // The record is small, but addresses come from outside: forget the ones long done waiting.
    if (JoinBackoffs.size() >= 1024)
    {
        for (auto It = JoinBackoffs.begin(); It != JoinBackoffs.end();)
        {
            // An expired record is kept for a while on purpose, so that a further time-out doubles
            // the wait instead of starting over. It goes once its end lies four maximum waits
            // back.
            It = Now - It->second.Until > NetLimits::MaxJoinBackoffSeconds * 4 ? JoinBackoffs.erase(It) : std::next(It);
        }
        if (JoinBackoffs.size() >= 1024)
        {
            // Nothing was old enough, so the map's first entry makes room. Which one that is
            // depends on the map's order, not on age; the point is that the size stays bounded.
            JoinBackoffs.erase(JoinBackoffs.begin());
        }
    }
    FJoinBackoff& Backoff = JoinBackoffs[Address];
    // A new record starts at zero and becomes 1 here. The cap stops the count, and the power of
    // two below, from growing without end.
    Backoff.TimedOut = std::min(Backoff.TimedOut + 1, 16);
    // The wait doubles each time: one, two, four, then eight times JoinBackoffSeconds, until
    // MaxJoinBackoffSeconds holds it. A third time-out gives ldexp(1.0, 2), four times the base.
    const double Wait = std::min(NetLimits::MaxJoinBackoffSeconds, NetLimits::JoinBackoffSeconds * std::ldexp(1.0, Backoff.TimedOut - 1));
    Backoff.Until = Now + Wait;
    UE_LOG(LogNet, Log, "A join from %s timed out; that address waits %.0f s before its next", Address.c_str(), Wait);
}

// Seconds the address still has to wait; zero when it has no record or the wait has passed, never
// negative.
double FNetDriver::JoinBackoffLeft(const FString& Address) const
{
    auto Found = Address.empty() ? JoinBackoffs.end() : JoinBackoffs.find(Address);
    return Found == JoinBackoffs.end() ? 0.0 : std::max(0.0, Found->second.Until - StallNow());
}

// Sends the reason, then closes. Connection is destroyed on return, so each caller returns
// straight away.
void FNetDriver::Refuse(FNetConnection& Connection, ENetworkFailure Kind, const FString& Reason)
{
    UE_LOG(LogNet, Log, "Refused %s: %s", Connection.PlayerName.c_str(), Reason.c_str());
    TArray<uint8> Bytes;
    FArchiveWriter Ar(Bytes);
    Ar.Write<uint8>(MSG_Refuse);
    Ar.Write<uint8>(static_cast<uint8>(Kind));
    Ar.WriteString(Reason);
    SendMessage(Connection, ENetChannelType::Reliable, std::move(Bytes));
    DropConnection(Connection, true);
}

// Moves the connection to the map-loading stage. Resetting StageTime gives the client the full
// load time, whatever the hello took, and the cleared flag makes it report this map before it can
// log in.
void FNetDriver::SendWelcome(FNetConnection& Connection, const FString& MapUrl)
{
    Connection.State = ENetConnectionState::LoadingMap;
    Connection.bClientMapLoaded = false;
    Connection.StageTime = StallNow();
    TArray<uint8> Bytes;
    FArchiveWriter Ar(Bytes);
    Ar.Write<uint8>(MSG_Welcome);
    Ar.Write<uint32>(Connection.ConnectionId);
    Ar.WriteString(Connection.UniqueNetId);
    Ar.WriteString(Settings.HostPlayerName);
    Ar.WriteString(MapUrl);
    SendMessage(Connection, ENetChannelType::Reliable, std::move(Bytes));
}

void FNetDriver::LogInIfRoom(FNetConnection& Connection)
{
    // A joiner takes its crew slot once it has loaded the map: one still loading, or never
    // finishing, holds none against a player who does. A player back from a travel kept theirs.
    if (!Connection.bLoggedInBefore && GetNumPlayers() >= Settings.MaxPlayers)
    {
        // With MaxPlayers 4, a host and three players in, the count is 4 and a newcomer is
        // refused. If two joiners load for the last slot, the one whose map is ready first gets it
        // and the other ends here, with its connection destroyed.
        Refuse(Connection, ENetworkFailure::FailureReceived, Str::Printf("Server full (%d/%d).", GetNumPlayers(), Settings.MaxPlayers));
        return;
    }
    LogIn(Connection);
}

void FNetDriver::LogIn(FNetConnection& Connection)
{
    // Open before OnLogin runs, because RouteCall sends only to open connections and the login
    // handler may already make calls to this player.
    Connection.State = ENetConnectionState::Open;
    // With no shadows the next ReplicateObjects spawns every relevant object on this connection.
    Connection.Shadows.clear();
    UE_LOG(LogNet, Log, "Login: %s (%s)%s", Connection.PlayerName.c_str(), Connection.UniqueNetId.c_str(),
           Connection.bLoggedInBefore ? " after travel" : "");
    // Set after the log line that reads it. From now on the player keeps a slot through travels
    // and is exempt from the join back-off.
    Connection.bLoggedInBefore = true;
    JoinBackoffs.erase(Connection.Address);
    if (OnLogin)
    {
        OnLogin(Connection);
    }
}

// The one place a single connection ends. It runs the logout if there was a login, removes both
// map entries and destroys the record, so the reference passed in is dead on return.
void FNetDriver::DropConnection(FNetConnection& Connection, bool bTellTransport)
{
    const uint32 Id = Connection.ConnectionId;
    const bool bWasOpen = Connection.State == ENetConnectionState::Open;
    // Closed before OnLogout runs: the player no longer counts in GetNumPlayers, and calls made by
    // the handler are not sent to someone who is leaving.
    Connection.State = ENetConnectionState::Closed;
    if (bWasOpen)
    {
        UE_LOG(LogNet, Log, "Logout: %s", Connection.PlayerName.c_str());
        if (OnLogout)
        {
            OnLogout(Connection);
        }
    }
    if (bTellTransport)
    {
        Transport->Disconnect(Connection.Peer);
    }
    ConnectionOfPeer.erase(Connection.Peer);
    // Destroys Connection, which is why the id was copied at the top; the key must not be read
    // from the object being erased.
    Connections.erase(Id);
}

// An id that is no longer there is ignored, so closing twice does no harm. The reason is logged
// here and not sent to the peer; Refuse is the way that tells it.
void FNetDriver::CloseConnection(uint32 ConnectionId, const FString& Reason)
{
    if (FNetConnection* Connection = FindConnection(ConnectionId))
    {
        UE_LOG(LogNet, Log, "Closing the connection of %s: %s", Connection->PlayerName.c_str(), Reason.c_str());
        DropConnection(*Connection, true);
    }
}

// Players on the site including the host; zero on a client. With two players logged in and one
// newcomer loading the result is 3.
int32 FNetDriver::GetNumPlayers() const
{
    if (!bServer)
    {
        return 0;
    }
    int32 Count = 1; // the host
    for (const auto& Pair : Connections)
    {
        // Players, and players loading the next map of a travel; not joiners still loading.
        const FNetConnection& Connection = *Pair.second;
        if (Connection.State == ENetConnectionState::Open || (Connection.State == ENetConnectionState::LoadingMap && Connection.bLoggedInBefore))
        {
            ++Count;
        }
    }
    return Count;
}

// The pointers stay owned by the driver and hold until their connection is dropped. Connections in
// every stage are included, so a caller that wants players has to check IsOpen.
TArray<FNetConnection*> FNetDriver::GetConnections() const
{
    TArray<FNetConnection*> Result;
    if (bServer)
    {
        for (const auto& Pair : Connections)
        {
            Result.push_back(Pair.second.get());
        }
    }
    else if (ServerConnection)
    {
        Result.push_back(ServerConnection.get());
    }
    return Result;
}

FNetConnection* FNetDriver::FindConnection(uint32 ConnectionId) const
{
    auto Found = Connections.find(ConnectionId);
    return Found == Connections.end() ? nullptr : Found->second.get();
}

void FNetDriver::RaiseFailure(ENetworkFailure Failure, const FString& ErrorText)
{
    UE_LOG(LogNet, Warning, "Network failure %s: %s", LexToString(Failure), ErrorText.c_str());
    if (OnNetworkFailure)
    {
        OnNetworkFailure(Failure, ErrorText);
    }
}

// --- Travel ---

void FNetDriver::BeginTravel(const FString& MapUrl)
{
    if (!bServer)
    {
        return;
    }
    // Until EndTravel, hellos are refused and a client's ready message is only noted.
    bTravelling = true;
    // A joiner welcomed after the travel is sent to this map.
    Settings.MapUrl = MapUrl;
    UE_LOG(LogNet, Log, "Travelling to %s with %d clients", MapUrl.c_str(), GetNumPlayers() - 1);
    // Clients drop every object with their old map, so nothing of it is destroyed one by one.
    Objects.clear();
    // Net ids keep counting up over a travel, so a call still on its way for an object of the old
    // map finds nothing instead of hitting a new object.
    NetIdOf.clear();
    for (auto& Pair : Connections)
    {
        FNetConnection& Connection = *Pair.second;
        // A connection that has not said hello has no map to leave. It is refused if its hello
        // comes during the travel, or welcomed to the new map after it.
        if (Connection.State != ENetConnectionState::Open && Connection.State != ENetConnectionState::LoadingMap)
        {
            continue;
        }
        // Someone who had logged in before still counts as a player in this state, so the slot is
        // held while the new map loads.
        Connection.State = ENetConnectionState::LoadingMap;
        Connection.bClientMapLoaded = false;
        Connection.StageTime = StallNow();
        // No destroy messages are needed, since the client empties its own tables when it reads
        // the travel message.
        Connection.Shadows.clear();
        TArray<uint8> Bytes;
        FArchiveWriter Ar(Bytes);
        Ar.Write<uint8>(MSG_Travel);
        Ar.WriteString(MapUrl);
        SendMessage(Connection, ENetChannelType::Reliable, std::move(Bytes));
    }
}

void FNetDriver::EndTravel()
{
    if (!bTravelling)
    {
        return;
    }
    bTravelling = false;
    // Collected first, because LogInIfRoom may refuse a joiner and erase it from the map being
    // walked.
    TArray<FNetConnection*> Ready;
    for (auto& Pair : Connections)
    {
        if (Pair.second->State == ENetConnectionState::LoadingMap && Pair.second->bClientMapLoaded)
        {
            Ready.push_back(Pair.second.get());
        }
    }
    for (FNetConnection* Connection : Ready)
    {
        // Clients that are not ready yet log in later, from their own ready message, now that
        // bTravelling is off.
        LogInIfRoom(*Connection);
    }
}

// --- Client side ---

bool FNetDriver::HandleClientMessage(FNetConnection& Server, uint8 Type, FArchiveReader& Ar)
{
    switch (Type)
    {
    case MSG_Welcome:
    {
        // Only the first answer to the hello counts; a second welcome would restart the map load
        // in the middle of play.
        if (Server.State != ENetConnectionState::AwaitingHello)
        {
            return false;
        }
        const uint32 ConnectionId = Ar.Read<uint32>();
        FString UniqueId, HostName, MapUrl;
        if (!ReadText(Ar, UniqueId, NetLimits::MaxHandshakeTextBytes) || !ReadText(Ar, HostName, NetLimits::MaxHandshakeTextBytes) ||
            !ReadText(Ar, MapUrl, NetLimits::MaxIdentifierBytes) || Ar.Remaining() != 0)
        {
            return false;
        }
        // On a client this one record holds both sides: the id and net id the server gave this
        // player, and the host's name as PlayerName.
        Server.ConnectionId = ConnectionId;
        Server.UniqueNetId = CleanText(UniqueId, NetLimits::MaxHandshakeTextBytes);
        Server.PlayerName = CleanText(HostName, NetLimits::MaxPlayerNameBytes);
        // Set before OnLoadMap, as that handler may load at once and call NotifyMapLoaded, which
        // does nothing in any other state.
        Server.State = ENetConnectionState::LoadingMap;
        UE_LOG(LogNet, Log, "Welcomed by host %s as %s; loading %s", Server.PlayerName.c_str(), Server.UniqueNetId.c_str(),
               CleanText(MapUrl, NetLimits::MaxIdentifierBytes).c_str());
        if (OnLoadMap)
        {
            OnLoadMap(CleanText(MapUrl, NetLimits::MaxIdentifierBytes));
        }
        else
        {
            NotifyMapLoaded();
        }
        return true;
    }
    case MSG_Refuse:
    {
        const uint8 Kind = Ar.Read<uint8>();
        FString Reason;
        // The kind is checked against the highest accepted value before it is cast, so an unknown
        // number does not become an enum value nobody handles.
        if (!ReadText(Ar, Reason, NetLimits::MaxHandshakeTextBytes) || Kind > static_cast<uint8>(ENetworkFailure::NetDriverListenFailure))
        {
            return false;
        }
        // Closed before the failure is raised, so the disconnect that follows a refusal is not
        // reported as a second failure.
        Server.State = ENetConnectionState::Closed;
        Transport->Disconnect(Server.Peer);
        RaiseFailure(static_cast<ENetworkFailure>(Kind), CleanText(Reason, NetLimits::MaxHandshakeTextBytes));
        return true;
    }
    case MSG_Travel:
    {
        FString MapUrl;
        // A travel may also arrive while the previous map is still loading; only before the
        // welcome is it out of place.
        if (Server.State == ENetConnectionState::AwaitingHello || !ReadText(Ar, MapUrl, NetLimits::MaxIdentifierBytes) || Ar.Remaining() != 0)
        {
            return false;
        }
        Server.State = ENetConnectionState::LoadingMap;
        // The copies belong to the old map and go with it. Values waiting for objects of that map
        // are dropped too, as those objects will not be sent any more.
        ClientObjects.clear();
        ClientNetIdOf.clear();
        PendingReferences.clear();
        UE_LOG(LogNet, Log, "The host travels to %s", CleanText(MapUrl, NetLimits::MaxIdentifierBytes).c_str());
        if (OnLoadMap)
        {
            OnLoadMap(CleanText(MapUrl, NetLimits::MaxIdentifierBytes));
        }
        else
        {
            NotifyMapLoaded();
        }
        return true;
    }
    case MSG_Spawn:
        // From here down the messages concern objects of the loaded map. The server sends them
        // only after the ready message, and this side is open before it sends that.
        return Server.State == ENetConnectionState::Open && ReceiveSpawn(Ar);
    case MSG_Update:
        return Server.State == ENetConnectionState::Open && ReceiveUpdate(Ar);
    case MSG_Destroy:
        return Server.State == ENetConnectionState::Open && ReceiveDestroy(Ar);
    case MSG_Call:
        return Server.State == ENetConnectionState::Open && ReceiveCall(Server, Ar);
    default:
        return false;
    }
}

void FNetDriver::NotifyMapLoaded()
{
    // The game calls this when the map is in. In any other state it does nothing, so a repeated
    // call sends no second ready message.
    if (!bClient || !ServerConnection || ServerConnection->State != ENetConnectionState::LoadingMap)
    {
        return;
    }
    // From here on the server may send objects; they belong to the map just loaded.
    ServerConnection->State = ENetConnectionState::Open;
    TArray<uint8> Bytes;
    FArchiveWriter Ar(Bytes);
    Ar.Write<uint8>(MSG_Ready);
    SendMessage(*ServerConnection, ENetChannelType::Reliable, std::move(Bytes));
}

// --- Replication, server ---

uint32 FNetDriver::AddReplicatedObject(UObject* Object, const FNetObjectParams& Params)
{
    // Returns 0, which is no valid net id, for an object that is null or being destroyed.
    if (!IsValid(Object))
    {
        return 0;
    }
    auto Found = NetIdOf.find(Object);
    if (Found != NetIdOf.end())
    {
        // Adding an object again changes its parameters and keeps its id, so connections that
        // already have it go on with the same copy.
        Objects[Found->second].Params = Params;
        return Found->second;
    }
    const uint32 NetId = NextNetId++;
    FReplicatedObject Entry;
    // A weak pointer: replicating an object does not keep it alive, and ReplicateObjects cleans up
    // after one that went without being removed. Connections receive the new object in their next
    // replication pass.
    Entry.Object = TWeakObjectPtr<UObject>(Object);
    Entry.NetId = NetId;
    Entry.Params = Params;
    Objects[NetId] = std::move(Entry);
    NetIdOf[Object] = NetId;
    return NetId;
}

void FNetDriver::RemoveReplicatedObject(const UObject* Object)
{
    auto Found = NetIdOf.find(Object);
    if (Found == NetIdOf.end())
    {
        return;
    }
    // Copied first, because the iterator it is read from is erased on the next line.
    const uint32 NetId = Found->second;
    NetIdOf.erase(Found);
    Objects.erase(NetId);
    for (auto& Pair : Connections)
    {
        // Only connections that were sent the object need to hear of its end; the shadow is the
        // record of that.
        if (Pair.second->Shadows.count(NetId))
        {
            SendDestroy(NetId, *Pair.second);
        }
    }
}

// Gives the live parameters to edit in place, or null if the object is not replicated. No notice
// of a change is needed: the next due pass compares the transform and reads owner and dormancy
// afresh.
FNetObjectParams* FNetDriver::FindObjectParams(const UObject* Object)
{
    auto Found = NetIdOf.find(Object);
    return Found == NetIdOf.end() ? nullptr : &Objects[Found->second].Params;
}

void FNetDriver::SetDormant(const UObject* Object, bool bDormant)
{
    auto Found = NetIdOf.find(Object);
    if (Found != NetIdOf.end())
    {
        Objects[Found->second].Params.bDormant = bDormant;
        // Flushing in both directions matters: an object going to sleep gets one last update with
        // its final state, and one waking up is sent without waiting for its interval.
        FlushDormancy(Object);
    }
}

// Lets a dormant object send once more. Clearing the mark on each connection that has it opens the
// gate in ReplicateObjects, and the next pass sends what changed and sets the mark again.
void FNetDriver::FlushDormancy(const UObject* Object)
{
    auto Found = NetIdOf.find(Object);
    if (Found == NetIdOf.end())
    {
        return;
    }
    for (auto& Pair : Connections)
    {
        auto Shadow = Pair.second->Shadows.find(Found->second);
        if (Shadow != Pair.second->Shadows.end())
        {
            Shadow->second.bDormantSent = false;
        }
    }
    Objects[Found->second].bForceUpdate = true;
}

// Makes the object due in the next pass. A dormant object whose last state has gone out stays
// silent all the same, since that is checked before the due time; FlushDormancy is for those.
void FNetDriver::ForceNetUpdate(const UObject* Object)
{
    auto Found = NetIdOf.find(Object);
    if (Found != NetIdOf.end())
    {
        Objects[Found->second].bForceUpdate = true;
    }
}

uint32 FNetDriver::GetNetId(const UObject* Object) const
{
    // Server and client keep separate tables: objects this side sends, and copies it received. The
    // result is 0 when the object is in neither role's table.
    const TMap<const UObject*, uint32>& Map = bServer ? NetIdOf : ClientNetIdOf;
    auto Found = Map.find(Object);
    return Found == Map.end() ? 0 : Found->second;
}

UObject* FNetDriver::FindObject(uint32 NetId) const
{
    if (bServer)
    {
        auto Found = Objects.find(NetId);
        // An entry can outlive its object until the next pass, so the result may be null even for
        // a known id.
        return Found == Objects.end() ? nullptr : Found->second.Object.Get();
    }
    auto Found = ClientObjects.find(NetId);
    return Found == ClientObjects.end() ? nullptr : Found->second.Get();
}

bool FNetDriver::IsRelevant(const FReplicatedObject& Entry, const FNetConnection& Connection) const
{
    // Without the owner-only flag everyone is sent the object. With it, an object the host owns
    // (owner id 0) goes to no client, as connection ids start at 1.
    return !Entry.Params.bOnlyRelevantToOwner || Entry.Params.OwnerConnectionId == Connection.ConnectionId;
}

void FNetDriver::SerializeCurrent(UObject* Object, TArray<UObject*>& OutParts, TArray<TArray<TArray<uint8>>>& OutValues) const
{
    // A replicated reference to a replicated object travels as its net id, so each machine reads
    // it as its own copy (several worlds of one process share path names).
    const FScopedObjectReferenceMap References(StateReferences.get());
    // Fills OutValues[part][property] with wire bytes, in the same part and property order
    // WriteChanges walks. Both arrays are reused between objects, so each value is cleared before
    // it is written.
    GatherParts(Object, OutParts);
    OutValues.resize(OutParts.size());
    for (size_t PartIndex = 0; PartIndex < OutParts.size(); ++PartIndex)
    {
        const TArray<const FProperty*>& Properties = OutParts[PartIndex]->GetClass()->GetPropertyList().GetReplicatedProperties();
        TArray<TArray<uint8>>& Values = OutValues[PartIndex];
        Values.resize(Properties.size());
        for (size_t Index = 0; Index < Properties.size(); ++Index)
        {
            Values[Index].clear();
            FArchiveWriter Ar(Values[Index]);
            Properties[Index]->GetType()->Write(Ar, Properties[Index]->ContainerPtrToValuePtr(OutParts[PartIndex]));
        }
    }
}

// Appends the properties this connection has not seen in their current form, records them in its
// shadow, and returns whether there were any. Bytes are compared, not values, so no property type
// needs a comparison of its own here.
bool FNetDriver::WriteChanges(const FReplicatedObject& Entry, FNetConnection& Connection, const TArray<UObject*>& Parts,
                              const TArray<TArray<TArray<uint8>>>& Values, bool bInitial, FArchiveWriter& Ar)
{
    FNetObjectShadow& Shadow = Connection.Shadows[Entry.NetId];
    // A subobject may have been added or removed since the last pass. The shadow follows by
    // position, and new entries start empty.
    if (Shadow.PartValues.size() != Parts.size())
    {
        Shadow.PartValues.resize(Parts.size());
    }
    // Owner id 0 is the host's own object, which no connection owns.
    const bool bOwner = Entry.Params.OwnerConnectionId != 0 && Entry.Params.OwnerConnectionId == Connection.ConnectionId;
    // (part, property) pairs to send, in part order then property order; kept between calls
    // so that a frame of updates allocates nothing here.
    TArray<std::pair<uint32, uint32>>& Out = ScratchEntries;
    Out.clear();
    uint32 PartsWithChanges = 0;
    for (size_t PartIndex = 0; PartIndex < Parts.size(); ++PartIndex)
    {
        const TArray<const FProperty*>& Properties = Parts[PartIndex]->GetClass()->GetPropertyList().GetReplicatedProperties();
        TArray<TArray<uint8>>& Sent = Shadow.PartValues[PartIndex];
        Sent.resize(Properties.size());
        const size_t Before = Out.size();
        for (size_t Index = 0; Index < Properties.size(); ++Index)
        {
            // A property held back by its condition leaves the loop before its shadow is touched.
            // If the owner changes later, the comparison is still against what this connection was
            // really sent.
            switch (Properties[Index]->GetRepCondition())
            {
            case COND_InitialOnly:
                if (!bInitial)
                    continue;
                break;
            case COND_OwnerOnly:
            case COND_AutonomousOnly:
                if (!bOwner)
                    continue;
                break;
            case COND_SkipOwner:
            case COND_SimulatedOnly:
                if (bOwner)
                    continue;
                break;
            default:
                break;
            }
            // A spawn carries every value: the client's copy is freshly constructed and
            // cannot be assumed to match anything but what it is told.
            if (!bInitial && Sent[Index] == Values[PartIndex][Index])
            {
                continue;
            }
            // Recorded at the moment of writing, which relies on the reliable channel the spawns
            // and updates use: a value counted as sent is not sent again until it changes.
            Sent[Index] = Values[PartIndex][Index];
            Out.emplace_back(static_cast<uint32>(PartIndex), static_cast<uint32>(Index));
        }
        if (Out.size() != Before)
        {
            ++PartsWithChanges;
        }
    }
    // Written even when it is zero, so that a spawn without properties and an update with only a
    // transform can be read. The caller discards an update with neither.
    WriteVarUInt(Ar, PartsWithChanges);
    // Entries of one part are adjacent, so each run becomes a block. (0,1), (0,4), (2,0) gives a
    // count of 2, then the empty name with two properties, 1 and 4, then the name of part 2 with
    // property 0.
    for (size_t First = 0; First < Out.size();)
    {
        const uint32 PartIndex = Out[First].first;
        size_t Last = First;
        while (Last < Out.size() && Out[Last].first == PartIndex)
        {
            ++Last;
        }
        // Parts go by name, not by index, because the client finds them with FindPart and its
        // subobjects may be in another order.
        WriteShortText(Ar, PartIndex == 0 ? FString() : Parts[PartIndex]->GetName());
        WriteVarUInt(Ar, static_cast<uint32>(Last - First));
        for (size_t Entry = First; Entry < Last; ++Entry)
        {
            const TArray<uint8>& Bytes = Values[PartIndex][Out[Entry].second];
            WriteVarUInt(Ar, Out[Entry].second);
            // The size lets ApplyProperties step over each value and check the whole update before
            // it changes anything.
            WriteVarUInt(Ar, static_cast<uint32>(Bytes.size()));
            Ar.WriteBytes(Bytes.data(), Bytes.size());
        }
        First = Last;
    }
    return !Out.empty();
}

// Sends the full state of the object and starts a fresh shadow for it. It is used by the
// replication pass, and by RouteCall when a call would otherwise arrive ahead of its object.
void FNetDriver::SendSpawn(FReplicatedObject& Entry, FNetConnection& Connection)
{
    UObject* Object = Entry.Object.Get();
    if (!Object)
    {
        return;
    }
    TArray<UObject*> Parts;
    TArray<TArray<TArray<uint8>>> Values;
    SerializeCurrent(Object, Parts, Values);
    TArray<uint8> Bytes;
    FArchiveWriter Ar(Bytes);
    Ar.Write<uint8>(MSG_Spawn);
    Ar.Write<uint32>(Entry.NetId);
    Ar.WriteString(Object->GetClass()->GetPathName());
    Ar.WriteString(Object->GetName());
    // Tells the client whether the object is its own; ReceiveSpawn hands this to the game as the
    // owned flag.
    Ar.Write<uint8>(Entry.Params.OwnerConnectionId != 0 && Entry.Params.OwnerConnectionId == Connection.ConnectionId ? 1 : 0);
    TPropertyTypeOf<FTransform>::Get()->Write(Ar, &Entry.Params.SpawnTransform);
    // What may have been sent before no longer counts, because the client builds a new copy.
    Connection.Shadows.erase(Entry.NetId);
    if (Entry.Params.bReplicateTransform)
    {
        // The transform in the spawn is noted as sent, so the first update does not repeat it.
        FArchiveWriter TransformAr(Connection.Shadows[Entry.NetId].TransformBytes);
        TPropertyTypeOf<FTransform>::Get()->Write(TransformAr, &Entry.Params.SpawnTransform);
    }
    // This also creates the shadow when the object has no properties at all, and the shadow is
    // what marks the object as present on this connection.
    WriteChanges(Entry, Connection, Parts, Values, true, Ar);
    SendMessage(Connection, ENetChannelType::Reliable, std::move(Bytes));
}

void FNetDriver::SendDestroy(uint32 NetId, FNetConnection& Connection)
{
    // Erased together with the message, so an object that becomes relevant again is spawned anew.
    Connection.Shadows.erase(NetId);
    TArray<uint8> Bytes;
    FArchiveWriter Ar(Bytes);
    Ar.Write<uint8>(MSG_Destroy);
    Ar.Write<uint32>(NetId);
    SendMessage(Connection, ENetChannelType::Reliable, std::move(Bytes));
}

void FNetDriver::ReplicateObjects()
{
    // Only open connections take part; the others have no shadows, since travel and login clear
    // them.
    TArray<FNetConnection*> Open;
    for (auto& Pair : Connections)
    {
        if (Pair.second->IsOpen())
        {
            Open.push_back(Pair.second.get());
        }
    }

    TArray<UObject*> Parts;
    TArray<TArray<TArray<uint8>>> Values;
    TArray<uint8> TransformBytes;
    TArray<uint32> Gone;
    for (auto& Pair : Objects)
    {
        FReplicatedObject& Entry = Pair.second;
        UObject* Object = Entry.Object.Get();
        if (!Object)
        {
            // Noted and removed after the loop, because erasing now would invalidate the iterator.
            Gone.push_back(Entry.NetId);
            continue;
        }
        // Timing is per object, not per connection: a forced update or an elapsed interval makes
        // it due for everyone.
        const bool bDue = Entry.bForceUpdate || Time >= Entry.NextUpdateTime;
        // The values are turned into bytes at most once per object and pass for updates, and then
        // compared with each connection's shadow. That saves most of the work with many players.
        bool bSerialized = false;
        for (FNetConnection* Connection : Open)
        {
            const bool bHas = Connection->Shadows.count(Entry.NetId) != 0;
            // Relevance is tested before timing, so a client that lost the right to an object is
            // told at once.
            if (!IsRelevant(Entry, *Connection))
            {
                if (bHas)
                {
                    SendDestroy(Entry.NetId, *Connection);
                }
                continue;
            }
            if (!bHas)
            {
                // A spawn does not wait for the interval either: a missing object is sent in the
                // first pass that finds it missing.
                SendSpawn(Entry, *Connection);
                // The spawn carried the complete state, so for a dormant object it already is the
                // last word.
                Connection->Shadows[Entry.NetId].bDormantSent = Entry.Params.bDormant;
                continue;
            }
            FNetObjectShadow& Shadow = Connection->Shadows[Entry.NetId];
            if (Entry.Params.bDormant && Shadow.bDormantSent)
            {
                continue;
            }
            if (!bDue)
            {
                continue;
            }
            // If the object is dormant this update is the last one on this connection; if it is
            // awake the mark is cleared.
            Shadow.bDormantSent = Entry.Params.bDormant;
            if (!bSerialized)
            {
                SerializeCurrent(Object, Parts, Values);
                bSerialized = true;
            }
            TArray<uint8> Bytes;
            Bytes.reserve(256);
            FArchiveWriter Ar(Bytes);
            Ar.Write<uint8>(MSG_Update);
            WriteVarUInt(Ar, Entry.NetId);
            bool bMoved = false;
            if (Entry.Params.bReplicateTransform)
            {
                TransformBytes.clear();
                FArchiveWriter TransformAr(TransformBytes);
                TPropertyTypeOf<FTransform>::Get()->Write(TransformAr, &Entry.Params.SpawnTransform);
                TArray<uint8>& Sent = Shadow.TransformBytes;
                // Compared as wire bytes, so a movement too small to show in what is written is
                // not sent.
                bMoved = Sent != TransformBytes;
                if (bMoved)
                {
                    Sent = TransformBytes;
                }
            }
            Ar.Write<uint8>(bMoved ? 1 : 0);
            if (bMoved)
            {
                Ar.WriteBytes(TransformBytes.data(), TransformBytes.size());
            }
            // WriteChanges must stay on the left. It writes the part count and the properties into
            // the message, and with bMoved first it would be skipped for a moved object, leaving
            // the message incomplete.
            if (WriteChanges(Entry, *Connection, Parts, Values, false, Ar) || bMoved)
            {
                SendMessage(*Connection, ENetChannelType::Reliable, std::move(Bytes));
            }
        }
        if (bDue)
        {
            Entry.bForceUpdate = false;
            // A frequency of 10 gives 0.1 s between updates. Zero or less is raised to 0.01, one
            // update in 100 s, which also avoids a division by zero.
            const double Interval = 1.0 / std::max(0.01, static_cast<double>(Entry.Params.NetUpdateFrequency));
            Entry.NextUpdateTime = Time + Interval;
        }
    }
    // Objects destroyed without being removed: their copies go too.
    for (uint32 NetId : Gone)
    {
        auto Found = Objects.find(NetId);
        // The object is gone and its pointer can no longer be had from the weak reference, so the
        // entry is searched by id. Left in place, it could give a new object at the same memory
        // address the old id.
        for (auto It = NetIdOf.begin(); It != NetIdOf.end();)
        {
            It = It->second == NetId ? NetIdOf.erase(It) : std::next(It);
        }
        Objects.erase(Found);
        for (FNetConnection* Connection : Open)
        {
            if (Connection->Shadows.count(NetId))
            {
                SendDestroy(NetId, *Connection);
            }
        }
    }
}

// --- Replication, client ---

bool FNetDriver::ReceiveSpawn(FArchiveReader& Ar)
{
    // Reads the fields in the order SendSpawn wrote them, creates the copy, and fills it.
    // Returning false drops the message and counts it against the host.
    const uint32 NetId = Ar.Read<uint32>();
    FString ClassPath, Name;
    if (!ReadText(Ar, ClassPath, NetLimits::MaxIdentifierBytes) || !ReadText(Ar, Name, NetLimits::MaxIdentifierBytes))
    {
        return false;
    }
    const bool bOwnedByUs = Ar.Read<uint8>() != 0;
    FTransform Transform;
    if (NetId == 0 || !TPropertyTypeOf<FTransform>::Get()->Read(Ar, &Transform) || Ar.IsError())
    {
        return false;
    }
    // A second spawn of an id is accepted only if the earlier copy no longer exists.
    if (ClientObjects.count(NetId) && ClientObjects[NetId].Get())
    {
        UE_LOG(LogNet, Warning, "The host spawned net id %u twice", NetId);
        return false;
    }
    // The class is looked up by path among the classes known here, and one that cannot be
    // instantiated is turned down before any object is made.
    UClass* Class = UClass::FindClass(ClassPath);
    if (!Class || !Class->CanInstantiate())
    {
        UE_LOG(LogNet, Warning, "The host spawned an object of the unknown class '%s'", CleanText(ClassPath, 128).c_str());
        return false;
    }
    UObject* Object = nullptr;
    if (OnSpawnObject)
    {
        // The game may create the object itself, for instance to place it at the transform.
        // Without a handler it becomes a plain object under the root, and the transform is not
        // used.
        Object = OnSpawnObject(Class, FName(Name), Transform, bOwnedByUs);
    }
    else
    {
        Object = NewObjectOfClass(Root.Get(), Class, FName(Name));
    }
    if (!Object)
    {
        return false;
    }
    // Registered before the properties are read, so that a value which refers to the object
    // itself, or to one of its parts, already resolves.
    ClientObjects[NetId] = TWeakObjectPtr<UObject>(Object);
    ClientNetIdOf[Object] = NetId;
    // The ready handler runs between the values and their notifications: it sees a fully filled
    // object, and the notifications see one that has been made ready.
    if (!ApplyProperties(Object, Ar, [this, Object]() {
            if (OnObjectReady)
            {
                OnObjectReady(Object);
            }
        }))
    {
        return false;
    }
    // Earlier values that named this id could only be set to null or to what a path gave. Now they
    // are read again and find the copy.
    ResolvePendingReferences(NetId);
    return true;
}

bool FNetDriver::ReceiveUpdate(FArchiveReader& Ar)
{
    uint32 NetId = 0;
    if (!ReadVarUInt(Ar, NetId))
    {
        return false;
    }
    auto Found = ClientObjects.find(NetId);
    UObject* Object = Found == ClientObjects.end() ? nullptr : Found->second.Get();
    if (!Object)
    {
        // The copy may have been destroyed locally (its map went away); nothing to apply.
        return !Ar.IsError();
    }
    const uint8 bMoved = Ar.Read<uint8>();
    FTransform Transform;
    // The flag is written as 0 or 1, so any other number means the message is out of step.
    if (Ar.IsError() || bMoved > 1 || (bMoved && !TPropertyTypeOf<FTransform>::Get()->Read(Ar, &Transform)))
    {
        return false;
    }
    // The transform was read first, as it comes first on the wire, but is handed on only after the
    // properties are in. A bad property block therefore moves nothing.
    if (!ApplyProperties(Object, Ar))
    {
        return false;
    }
    // A notification run by ApplyProperties may have destroyed the object, hence the second
    // validity check.
    if (bMoved && OnTransformUpdate && IsValid(Object))
    {
        OnTransformUpdate(Object, Transform);
    }
    return true;
}

bool FNetDriver::ReceiveDestroy(FArchiveReader& Ar)
{
    const uint32 NetId = Ar.Read<uint32>();
    if (Ar.IsError() || Ar.Remaining() != 0)
    {
        return false;
    }
    auto Found = ClientObjects.find(NetId);
    // Nothing to do for an id not held here, for example one already forgotten; that is no error.
    if (Found == ClientObjects.end())
    {
        return true;
    }
    UObject* Object = Found->second.Get();
    // Both tables let go of the object before the game hears of it, so a lookup or call made from
    // the handler no longer finds it.
    ClientObjects.erase(Found);
    // Searched by id, because the copy may already be gone and leave no pointer to look up.
    for (auto It = ClientNetIdOf.begin(); It != ClientNetIdOf.end();)
    {
        It = It->second == NetId ? ClientNetIdOf.erase(It) : std::next(It);
    }
    if (Object)
    {
        if (OnDestroyObject)
        {
            OnDestroyObject(Object);
        }
        else
        {
            Object->MarkAsGarbage();
        }
    }
    return true;
}

// Applies one spawn's or update's properties completely or not at all. It first walks the message
// to check its structure, then reads each value in place while keeping the old one, and restores
// every old value if any read fails. Only then do BeforeNotify and the change notifications run.
bool FNetDriver::ApplyProperties(UObject* Object, FArchiveReader& Ar, const TFunction<void()>& BeforeNotify)
{
    // Net ids named by the value being read that have no copy here yet.
    TArray<uint32> Missing;
    const FNetCallReferences Reader(*this, Missing);
    const FScopedObjectReferenceMap References(&Reader);
    struct FIncoming
    {
        UObject* Part = nullptr;
        const FProperty* Property = nullptr;
        size_t Offset = 0;
        size_t Size = 0;
    };
    // First read the whole update, so that a malformed one changes nothing.
    TArray<FIncoming> Incoming;
    uint32 PartCount = 0;
    if (!ReadVarUInt(Ar, PartCount) || PartCount > NetLimits::MaxEntriesPerUpdate)
    {
        return false;
    }
    for (uint32 PartIndex = 0; PartIndex < PartCount; ++PartIndex)
    {
        FString PartName;
        uint32 Count = 0;
        if (!ReadShortText(Ar, PartName, NetLimits::MaxIdentifierBytes) || !ReadVarUInt(Ar, Count) || Count > NetLimits::MaxEntriesPerUpdate)
        {
            return false;
        }
        // The part is named by the host but searched only within this object; a name without a
        // match makes the whole update fail.
        UObject* Part = FindPart(Object, PartName);
        if (!Part)
        {
            return false;
        }
        const TArray<const FProperty*>& Properties = Part->GetClass()->GetPropertyList().GetReplicatedProperties();
        for (uint32 Index = 0; Index < Count; ++Index)
        {
            uint32 RepIndex = 0;
            uint32 Size = 0;
            // The index is checked against this side's property list and the size against the
            // bytes left, before either is used.
            if (!ReadVarUInt(Ar, RepIndex) || !ReadVarUInt(Ar, Size) || RepIndex >= Properties.size() || !Ar.HasBytes(Size))
            {
                return false;
            }
            // Only the position and size are remembered; the bytes stay in the message until the
            // second pass.
            Incoming.push_back(FIncoming{Part, Properties[RepIndex], Ar.Tell(), Size});
            Ar.Seek(Ar.Tell() + Size);
        }
    }
    if (Ar.IsError() || Ar.Remaining() != 0)
    {
        return false;
    }

    struct FApplied
    {
        UObject* Part = nullptr;
        const FProperty* Property = nullptr;
        // Made with NewValue and owned here, so every way out after the first one is created has
        // to go through Release.
        void* OldValue = nullptr;
        bool bChanged = false;
        TArray<uint32> Missing;
        size_t Offset = 0;
        size_t Size = 0;
    };
    TArray<FApplied> Applied;
    auto Release = [&Applied]() {
        for (FApplied& Entry : Applied)
        {
            Entry.Property->DeleteValue(Entry.OldValue);
        }
    };
    // A second reader over the same bytes, free to jump back to the recorded offsets.
    FArchiveReader Whole = Ar;
    bool bFailed = false;
    for (const FIncoming& Entry : Incoming)
    {
        void* Value = Entry.Property->ContainerPtrToValuePtr(Entry.Part);
        void* Old = Entry.Property->NewValue();
        if (!Old)
        {
            bFailed = true;
            break;
        }
        Entry.Property->GetType()->Copy(Old, Value);
        // Added before the read: if the read fails halfway, the property may be partly overwritten
        // and has to be among those restored.
        Applied.push_back(FApplied{Entry.Part, Entry.Property, Old, false, {}, 0, 0});
        Whole.Seek(Entry.Offset);
        // A reader limited to this value's bytes. A value that wants more fails instead of running
        // into the next one, and one that leaves some over is treated as malformed.
        FArchiveReader Sub = Whole.SubReader(Entry.Size);
        // The reference map adds to this one list, so it is emptied to keep each value's missing
        // ids apart.
        Missing.clear();
        if (!Entry.Property->GetType()->Read(Sub, Value) || Sub.IsError() || Sub.Remaining() != 0)
        {
            bFailed = true;
            break;
        }
        Applied.back().bChanged = !Entry.Property->GetType()->Identical(Old, Value);
        Applied.back().Missing = std::move(Missing);
        Applied.back().Offset = Entry.Offset;
        Applied.back().Size = Entry.Size;
    }
    if (bFailed)
    {
        // Undone in reverse, so that a property that appears twice in the message ends with the
        // value it had before the first.
        for (auto It = Applied.rbegin(); It != Applied.rend(); ++It)
        {
            It->Property->GetType()->Copy(It->Property->ContainerPtrToValuePtr(It->Part), It->OldValue);
        }
        Release();
        return false;
    }
    // A newer value replaces what was waiting for the same property; one that names objects
    // not here yet is kept to be read again when they arrive.
    for (FApplied& Entry : Applied)
    {
        // Called for values with nothing missing as well, because they cancel an older value still
        // waiting for the same property.
        NotePendingReference(Entry.Part, Entry.Property, Whole, Entry.Offset, Entry.Size, std::move(Entry.Missing));
    }
    if (BeforeNotify)
    {
        BeforeNotify();
    }
    // Notifications run after the whole update is in place, in property order, so each sees
    // the other new values.
    for (const FApplied& Entry : Applied)
    {
        // An earlier notification of this update may have destroyed the part. A value that arrived
        // but equals the old one triggers nothing.
        if (Entry.bChanged && Entry.Property->HasRepNotify() && IsValid(Entry.Part))
        {
            // The old value is passed along, so it must live until all notifications are done;
            // Release comes after the loop.
            Entry.Property->CallRepNotify(Entry.Part, Entry.OldValue);
        }
    }
    Release();
    return true;
}

void FNetDriver::NotePendingReference(UObject* Part, const FProperty* Property, const FArchiveReader& Whole, size_t Offset, size_t Size,
                                      TArray<uint32> Missing)
{
    // Also sweeps out entries whose part no longer exists, so they do not fill the limited list.
    std::erase_if(PendingReferences, [Part, Property](const FPendingReference& Pending) {
        return !Pending.Part.Get() || (Pending.Property == Property && Pending.Part.Get() == Part);
    });
    if (Missing.empty())
    {
        return;
    }
    // Bounds what a host can make this side store. Past the limit the property keeps the value as
    // first read, with its unresolved references.
    if (PendingReferences.size() >= NetLimits::MaxPendingReferences)
    {
        UE_LOG(LogNet, Warning, "%zu replicated values already wait for objects the host has not sent; %s of %s is read as it came",
               PendingReferences.size(), Property->GetName().c_str(), Part->GetName().c_str());
        return;
    }
    // The reader passed in is const and shared by the caller's loop, so a copy is moved to the
    // value instead.
    FArchiveReader Copy = Whole;
    Copy.Seek(Offset);
    FArchiveReader Sub = Copy.SubReader(Size);
    FPendingReference& Pending = PendingReferences.emplace_back();
    Pending.Part = Part;
    Pending.Property = Property;
    Pending.Missing = std::move(Missing);
    // The bytes are copied because the message they came in does not live beyond its handling.
    Pending.Bytes.resize(Size);
    for (size_t Index = 0; Index < Size; ++Index)
    {
        Pending.Bytes[Index] = Sub.Read<uint8>();
    }
}

void FNetDriver::ResolvePendingReferences(uint32 ArrivedNetId)
{
    // Taken out first: a notification may start another read.
    TArray<FPendingReference> Waiting;
    for (auto It = PendingReferences.begin(); It != PendingReferences.end();)
    {
        // One arrived id is enough to try again, even if the value still misses others.
        if (std::find(It->Missing.begin(), It->Missing.end(), ArrivedNetId) != It->Missing.end())
        {
            Waiting.push_back(std::move(*It));
            It = PendingReferences.erase(It);
        }
        else
        {
            ++It;
        }
    }
    for (FPendingReference& Pending : Waiting)
    {
        UObject* Part = Pending.Part.Get();
        // The part may have gone while its value waited, or through a notification earlier in this
        // loop.
        if (!IsValid(Part))
        {
            continue;
        }
        TArray<uint32> Missing;
        const FNetCallReferences Reader(*this, Missing);
        const FScopedObjectReferenceMap References(&Reader);
        void* Value = Pending.Property->ContainerPtrToValuePtr(Part);
        void* Old = Pending.Property->NewValue();
        if (!Old)
        {
            continue;
        }
        Pending.Property->GetType()->Copy(Old, Value);
        FArchiveReader Ar(Pending.Bytes);
        // The whole value is read again, not just the one reference, since only its type knows
        // where references lie inside it.
        if (!Pending.Property->GetType()->Read(Ar, Value) || Ar.IsError() || Ar.Remaining() != 0)
        {
            // As in ApplyProperties, a failed read leaves the property as it was. The entry is not
            // queued again.
            Pending.Property->GetType()->Copy(Value, Old);
            Pending.Property->DeleteValue(Old);
            continue;
        }
        const bool bChanged = !Pending.Property->GetType()->Identical(Old, Value);
        // An array naming ids 7 and 9 is read when 7 arrives, still misses 9, and goes back to
        // wait for 9 alone.
        if (!Missing.empty())
        {
            Pending.Missing = std::move(Missing);
            PendingReferences.push_back(std::move(Pending));
        }
        if (bChanged && Pending.Property->HasRepNotify())
        {
            Pending.Property->CallRepNotify(Part, Old);
        }
        Pending.Property->DeleteValue(Old);
    }
}

// --- Remote calls ---

bool FNetDriver::ResolveCallTarget(UObject* Object, uint32& OutNetId, FString& OutSubobject) const
{
    // An object with its own id is addressed directly, with an empty part name.
    OutNetId = GetNetId(Object);
    OutSubobject.clear();
    if (OutNetId != 0)
    {
        return true;
    }
    if (UObject* Outer = Object->GetOuter())
    {
        // Otherwise it is addressed through its outer, the same single level up that object
        // references use.
        OutNetId = GetNetId(Outer);
        OutSubobject = Object->GetName();
    }
    return OutNetId != 0;
}

// The arguments come last and without a length; the receiver takes everything after the function
// name as arguments. Nothing can be added behind them without changing ReceiveCall.
void FNetDriver::SendCall(FNetConnection& Connection, uint32 NetId, const FString& SubobjectName, const FNetFunction& Function,
                          const TArray<uint8>& Arguments)
{
    TArray<uint8> Bytes;
    FArchiveWriter Ar(Bytes);
    Ar.Write<uint8>(MSG_Call);
    Ar.Write<uint32>(NetId);
    Ar.WriteString(SubobjectName);
    Ar.WriteString(Function.Name.ToString());
    Ar.WriteBytes(Arguments.data(), Arguments.size());
    // An unreliable call may be lost, or may overtake reliable messages such as the spawn of its
    // object. ReceiveCall therefore accepts calls for ids it does not know.
    SendMessage(Connection, Function.Reliability == ENetReliability::Reliable ? ENetChannelType::Reliable : ENetChannelType::Unreliable,
                std::move(Bytes));
}

// Decides where a call runs. True means the driver has dealt with it and the body must not run
// here; false means the caller runs it locally, for a multicast on the server in addition to the
// sending.
bool FNetDriver::RouteCall(UObject* Object, const FNetFunction& Function, const TArray<uint8>& Arguments)
{
    if (bShutdown || (!bServer && !bClient))
    {
        return false;
    }
    uint32 NetId = 0;
    FString Subobject;
    const bool bReplicated = ResolveCallTarget(Object, NetId, Subobject);
    if (bClient)
    {
        if (Function.Kind != ENetFunctionKind::Server)
        {
            return false; // client and multicast calls made on a client just run here
        }
        // Still returns true: a server call that cannot be sent is dropped with a warning, as
        // running it on the client would do the host's work on the wrong machine.
        if (!bReplicated || !ServerConnection || !ServerConnection->IsOpen())
        {
            UE_LOG(LogNet, Warning, "%s on %s was not sent: the object is not known to the host", Function.Name.ToString().c_str(),
                   Object->GetName().c_str());
            return true;
        }
        SendCall(*ServerConnection, NetId, Subobject, Function, Arguments);
        return true;
    }

    // Server.
    if (Function.Kind == ENetFunctionKind::Server || !bReplicated)
    {
        // On the server a server call is already where it belongs, and an object nobody else knows
        // can only run its calls here.
        return false;
    }
    FReplicatedObject& Entry = Objects[NetId];
    if (Function.Kind == ENetFunctionKind::Client)
    {
        if (Entry.Params.OwnerConnectionId == 0)
        {
            return false; // the host's own object: the call runs here
        }
        // With the owner gone or not yet open the call is dropped. It is not run on the host,
        // since it was meant for that player's machine.
        FNetConnection* Owner = FindConnection(Entry.Params.OwnerConnectionId);
        if (Owner && Owner->IsOpen())
        {
            if (!Owner->Shadows.count(NetId))
            {
                // The client would discard a call for an object it does not have. The spawn leaves
                // a shadow, so the next replication pass does not send it a second time.
                SendSpawn(Entry, *Owner);
            }
            SendCall(*Owner, NetId, Subobject, Function, Arguments);
        }
        return true;
    }
    for (auto& Pair : Connections)
    {
        FNetConnection& Connection = *Pair.second;
        // Clients that do not get the object do not get its calls either.
        if (!Connection.IsOpen() || !IsRelevant(Entry, Connection))
        {
            continue;
        }
        // A call on an object spawned this frame must not overtake its spawn.
        if (!Connection.Shadows.count(NetId))
        {
            SendSpawn(Entry, Connection);
        }
        SendCall(Connection, NetId, Subobject, Function, Arguments);
    }
    return false; // multicasts run on the server too
}

// Runs a call from the other side after finding object, part and function. The server checks
// ownership and reads arguments under tight limits, while a client takes the host's call more
// freely.
bool FNetDriver::ReceiveCall(FNetConnection& Connection, FArchiveReader& Ar)
{
    const uint32 NetId = Ar.Read<uint32>();
    FString Subobject, FunctionName;
    if (!ReadText(Ar, Subobject, NetLimits::MaxIdentifierBytes) || !ReadText(Ar, FunctionName, NetLimits::MaxIdentifierBytes))
    {
        return false;
    }
    UObject* Object = FindObject(NetId);
    if (!Object)
    {
        // Calls can cross a destruction on the wire; that is not the sender's fault.
        UE_LOG(LogNet, Verbose, "%s for net id %u arrived after the object went", CleanText(FunctionName, 64).c_str(), NetId);
        return true;
    }
    // The object exists but has no such part, which counts as malformed, unlike a call for an
    // object that has gone.
    UObject* Target = FindPart(Object, Subobject);
    if (!Target)
    {
        return false;
    }
    // Only looked up: interning a name a peer made up would keep it for the rest of the run.
    const FName Name = FName::Find(FunctionName);
    const FNetFunction* Function = Name.IsNone() ? nullptr : FNetFunctionRegistry::Find(Target->GetClass(), Name);
    if (!Function)
    {
        return false;
    }
    // All that is left of the message, given its own reader so the function's arguments cannot
    // reach outside it.
    FArchiveReader Arguments = Ar.SubReader(Ar.Remaining());
    if (bServer)
    {
        const FReplicatedObject& Entry = Objects[NetId];
        // A client may call only server functions, and only on objects whose owner id is its own
        // connection id. Objects of the host have owner 0 and match no client.
        if (Function->Kind != ENetFunctionKind::Server || Entry.Params.OwnerConnectionId != Connection.ConnectionId)
        {
            // The connection may close here: nothing below touches it.
            RefuseCall(Connection, Str::Printf("Refused %s on %s from %s: not a server call of an object that player owns",
                                               Function->Name.ToString().c_str(), Target->GetName().c_str(), Connection.PlayerName.c_str()));
            return true;
        }
        bool bRan = false;
        {
            // The scopes in this block cover just the call: log lines of the body use this
            // player's budget, references are read by the strict rules, and names are only looked
            // up. The host's own work afterwards is not affected.
            const FScopedLogBudget Budget(Connection.CallLog, Time);
            const FNetCallReferences FromClient(*this, &Connection);
            const FScopedObjectReferenceMap References(&FromClient);
            // A client's names are looked up, never kept: see FScopedKnownNames.
            const FScopedKnownNames KnownNamesOnly;
            bRan = Function->ReceiveAndCall(Target, Arguments, true);
        }
        if (!bRan)
        {
            RefuseCall(Connection, Str::Printf("Dropped %s on %s from %s: its arguments were malformed, named what the host does not know, or failed validation",
                                               Function->Name.ToString().c_str(), Target->GetName().c_str(), Connection.PlayerName.c_str()));
        }
        // True although the call may have failed: RefuseCall has already counted the strike, and
        // returning false would count a second one and touch a connection that may be closed.
        return true;
    }
    if (Function->Kind == ENetFunctionKind::Server)
    {
        // A host has no server calls to send to a client, so this is a malformed message.
        return false;
    }
    // This map has no source connection, so references are found among all local copies and asset
    // paths may be loaded.
    const FScopedObjectReferenceMap References(CallReferences.get());
    return Function->ReceiveAndCall(Target, Arguments, false);
}

double FNetDriver::ClientHandshakeWait()
{
    // The wait counts only while this machine listens for the answer: from its first frame
    // after asking (a client asks before its loop runs, and starting the renderer can take
    // minutes on a busy machine), and never across a hold-up of its own loop.
    const double Now = StallNow();
    // A gap longer than OwnHoldUpSeconds between two calls means this machine stood still, and the
    // answer may be sitting unread.
    if (ClientLastTick < 0.0 || Now - ClientLastTick > NetLimits::OwnHoldUpSeconds)
    {
        // Shifts the start of the wait forward by the time not spent listening. Connected at 10 s
        // with the first frame at 100 s, the start moves to 100 and the wait is 0. After a tick at
        // 103 s and a standstill until 163 s, it moves to 160 and the wait is still 3 s.
        ServerConnection->ConnectTime += Now - (ClientLastTick < 0.0 ? ServerConnection->ConnectTime : ClientLastTick);
    }
    ClientLastTick = Now;
    return Now - ServerConnection->ConnectTime;
}

// The clock for stalls and time-outs of the handshake: a supplied one if the settings have it,
// else real platform time. It is separate from Time, which advances only by the deltas given to
// Tick.
double FNetDriver::StallNow() const
{
    return Settings.StallClock ? Settings.StallClock() : FPlatformTime::Seconds();
}
