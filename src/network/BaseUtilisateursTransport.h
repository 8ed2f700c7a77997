#pragma once
// What the TCP transports ask of the users base. The users base implements
// it; a transport holds it without owning it and does nothing where it is
// null (a process without a users base).
#include <cstdint>

class IBaseUtilisateursTransport {
 public:
  virtual ~IBaseUtilisateursTransport() = default;
  // A server peer using this profile went away: when the profile exists and
  // is marked as served, clears the mark and saves the profile. Answers
  // whether it did.
  virtual bool LibererProfilServeurServi(std::int32_t profil) = 0;
  // Recreates the server-profiles table empty, before a fresh transfer.
  virtual void ViderProfilsServeurs() = 0;
  // Around the transfer of the users' information.
  virtual void PreparerInfosUtilisateurs() = 0;
  virtual void TerminerInfosUtilisateurs() = 0;
};
