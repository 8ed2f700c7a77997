#pragma once
// What the TCP transports ask of the users base. The users base implements
// it; a transport holds it without owning it and does nothing where it is
// null (a process without a users base).
#include <cstdint>
#include <functional>
#include <span>

#include "platform/rtl/Chaine.h"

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

// What a session asks of the users base to send it to a peer: each walk
// holds the lock of its table while it runs and calls the routine once per
// record, from the first, with the bytes sent for that record. The users base
// implements it; a session holds it without owning it and sends only the end
// markers where it is null.
class IParcoursBaseUtilisateurs {
 public:
  using TRoutineArticle = std::function<void(std::span<const std::uint8_t> octets)>;
  virtual ~IParcoursBaseUtilisateurs() = default;
  // Server profiles, 664 bytes each.
  virtual void ParcourirProfilsServeurs(const TRoutineArticle& routine) = 0;
  // User groups, in their coded form.
  virtual void ParcourirGroupesUtilisateurs(const TRoutineArticle& routine) = 0;
  // Users, in their coded form; with masquerMotsDePasse, every user whose
  // code differs from `code` is given with an empty password.
  virtual void ParcourirUtilisateurs(bool masquerMotsDePasse, const String& code, const TRoutineArticle& routine) = 0;
  // Assignments, 20 bytes each.
  virtual void ParcourirAffectations(const TRoutineArticle& routine) = 0;
};
