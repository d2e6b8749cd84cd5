// The OPC UA server's limits, chosen for a desk and for a fleet of twins in one process. node-opcua's
// own defaults (10 sessions, 10 connections, sessions kept up to 50 minutes, connections idle for 3
// minutes on a channel granted for 10) would turn clients away silently or keep dead ones for long.

export interface ServerLimits {
  maxSessions: number; // sessions at once; one more is answered BadTooManySessions
  spareConnections: number; // connections beyond the sessions, for clients that only look (GetEndpoints)
  defaultSessionTimeoutMs: number; // when the client asks for none
  maxSessionTimeoutMs: number; // a session whose client went away ends after at most this long
  channelLifetimeMs: number; // the longest secure channel token granted; clients renew at 75 %
  idleTimeoutMs: number; // a connection silent this long is closed: past the lifetime, so a renewing client stays
}

export const DEFAULT_MAX_SESSIONS = 50;
export const DEFAULT_CHANNEL_LIFETIME_MS = 300000;

export function serverLimits(maxSessions = DEFAULT_MAX_SESSIONS, channelLifetimeMs = DEFAULT_CHANNEL_LIFETIME_MS): ServerLimits {
  return {
    maxSessions,
    spareConnections: 10,
    defaultSessionTimeoutMs: 30000,
    maxSessionTimeoutMs: 60000,
    channelLifetimeMs,
    // node-opcua drops a token that was not renewed at 125 % of its lifetime; the idle limit matches.
    idleTimeoutMs: Math.round(channelLifetimeMs * 1.25),
  };
}
