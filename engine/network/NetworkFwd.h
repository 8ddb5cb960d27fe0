#pragma once
// Networking: HTTP requests, sessions between players and the state they share.
//   NetworkManager               one instance's HTTP requests
//   NetworkRequestJob            an HTTP request run on a worker
//     NetworkRequestJobCurl      the request through libcurl
//   NetworkRequestCompletedEvent announces a finished request
//   CurlInitialization           libcurl's process-wide set-up
//   NetworkBuffer                the bytes of every session message and channel record
//   Transport                    carries session messages between peers
//     LoopbackTransport          over the in-process bus
//   NetworkStorage               files fetched over HTTP (a StorageInterface)
//   SessionManager               hosting and joining sessions
//   SystemChannelForwarder       an engine system's end of a session's system channel
//   NetworkSync                  the variables and lists a session shares
//   ActionRPCManager             actions run on other peers

namespace Tvr
{
class NetworkManager;
class NetworkRequestJob;
class NetworkRequestJobCurl;
class NetworkRequestCompletedEvent;
class CurlInitialization;
class NetworkBuffer;
class Transport;
class LoopbackTransport;
class NetworkStorage;
class SessionManager;
template <class Owner> class SystemChannelForwarder;
class NetworkSync;
class ActionRPCManager;
} // namespace Tvr
