#pragma once
// A fresh folder under /tmp for one test, removed with its contents after it,
// and the registry hives pointed into it.
#include <cstdlib>
#include <filesystem>
#include <string>

class TDossierTemporaire {
 public:
  TDossierTemporaire() {
    char modele[] = "/tmp/vr-test-XXXXXX";
    chemin_ = ::mkdtemp(modele);
  }
  ~TDossierTemporaire() {
    std::error_code e;
    std::filesystem::permissions(chemin_, std::filesystem::perms::owner_all, e);
    std::filesystem::remove_all(chemin_, e);
  }
  TDossierTemporaire(const TDossierTemporaire&) = delete;
  TDossierTemporaire& operator=(const TDossierTemporaire&) = delete;
  const std::string& Chemin() const { return chemin_; }

 private:
  std::string chemin_;
};

// Both hives in a temporary folder for the life of the object.
class TRegistreTemporaire {
 public:
  TRegistreTemporaire() {
    ::setenv("VR_REGISTRE_MACHINE", (dossier_.Chemin() + "/machine").c_str(), 1);
    ::setenv("VR_REGISTRE_UTILISATEUR", (dossier_.Chemin() + "/utilisateur").c_str(), 1);
    std::filesystem::create_directory(dossier_.Chemin() + "/machine");
  }
  ~TRegistreTemporaire() {
    ::unsetenv("VR_REGISTRE_MACHINE");
    ::unsetenv("VR_REGISTRE_UTILISATEUR");
  }
  const std::string& Chemin() const { return dossier_.Chemin(); }
  // The machine hive where nothing can be created, as for a user without the rights.
  void MachineInaccessible() { ::setenv("VR_REGISTRE_MACHINE", "/dev/null/machine", 1); }

 private:
  TDossierTemporaire dossier_;
};
