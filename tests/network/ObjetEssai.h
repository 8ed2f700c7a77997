#pragma once
// A small network object for the tests: registered while it lives, written by
// reference as its identifier, with one integer as its contents and its
// identifier as its declaration.
#include "network/objects/FormatSerialisation.h"

class TObjetEssai : public TCustomSerializable, public IObjetReseau, public IFSContenuObjet,
                    public IFSDeclarationObjet {
  VR_CLASSE_DECLARER(TObjetEssai, TCustomSerializable)
  explicit TObjetEssai(TVierge v) : TCustomSerializable(v) {}
  explicit TObjetEssai(const TGuid& identifiant = kGuidNul);
  ~TObjetEssai() override;

  void DefinirIdentifiant(const TGuid& identifiant) override { Identifiant = identifiant; }
  TGuid ObtenirIdentifiant() override { return Identifiant; }
  void Declarer(TDeclarationObjetsReseau* declarations) override;
  void AppliquerDeclaration(TDeclarationObjetsReseau* declarations) override;

  void Ecrire(IFormatter& formatter, const TClass* mode) override;
  void Lire(IFormatter& formatter, const TClass* mode) override;
  void EcrireReference(IFormatter& formatter) override { EcrireIdentifiantReseau(Identifiant, formatter); }
  void LireReference(IFormatter& formatter) override { LireIdentifiantReseau(Identifiant, formatter); }
  void EcrireContenu(IFormatter& formatter) override { formatter.EcrireInteger(Valeur); }
  void LireContenu(IFormatter& formatter) override { formatter.LireInteger(Valeur); }
  void EcrireDeclaration(IFormatter& formatter) override { EcrireIdentifiantReseau(Identifiant, formatter); }
  void LireDeclaration(IFormatter& formatter) override { LireIdentifiantReseau(Identifiant, formatter); }

  TGuid Identifiant;
  std::int32_t Valeur = 0;
};

// {00112233-4455-6677-8899-AABBCCDDEEFF}: its 16 bytes on the wire.
inline constexpr TGuid kGuidEssai = TGuid::De("{00112233-4455-6677-8899-AABBCCDDEEFF}");
inline constexpr const char* kOctetsGuidEssai = "33 22 11 00 55 44 77 66 88 99 AA BB CC DD EE FF";

// Registers the test classes by name once.
void EnregistrerClassesEssai();
