#pragma once
// The skinned wait screens. While a job runs on the window thread, a small
// rounded window shows a text, an endless gauge or a progress gauge (a
// count or a percentage), optionally a secondary line and an
// "&Interrompre" button, and keeps every other window of the program
// disabled until the job ends. The job runs inside the wait routine, so
// the window is painted when it is shown and each time the job reports
// (text, value, Avancer).
//
// Escape never hides the window while its job goes on (the user could
// start commands during, say, a save): it only sets the interrupted flag,
// and only when the window offers interrupting. With the throttled update
// a value that waits is shown by a 500 ms timer, at idle and by Masquer,
// so that the last values of a job are always seen.
#include <QLabel>

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/rtl/Chaine.h"
#include "platform/ui/MinuterieBoucle.h"
#include "ui/kit/Patience.h"
#include "ui/skin/Arrondi.h"
#include "ui/skin/BoutonSkin.h"
#include "ui/skin/ControlesPack.h"
#include "ui/skin/JaugeInfinie.h"
#include "ui/skin/Skinnable.h"

enum TSVPatienceOption : std::uint8_t {
  SVPOAvecInterruption = 1,
  SVPOInfinie = 2,
  SVPOPourcentageProgression = 4,
  SVPOChiffreProgression = 8,
  SVPOAfficherRestant = 16,
  SVPODecroissant = 32,
  SVPOInfoSecondaire = 64,
  SVPOActualisationSurTimer = 128,
};
using TSVPatienceOptions = std::uint8_t;  // one bit per option

// What a job sees of its wait window. References are counted: the window
// frees itself when the last counted reference goes (TRefPatience).
class ISVPatience {
 public:
  virtual ~ISVPatience() = default;
  virtual bool EstInterrompu() const = 0;
  virtual void DefinirTexte(const String& texte) = 0;
  virtual void SetTexteInfoProgression(const String& texte) = 0;
  virtual void SetValeur(std::uint32_t v) = 0;
  virtual void SetValeurMin(std::uint32_t v) = 0;
  virtual void SetValeurMax(std::uint32_t v) = 0;
  virtual void Avancer(std::int32_t n) = 0;
  virtual void Afficher() = 0;
  virtual void Masquer() = 0;
  virtual void AjouterReference() = 0;
  virtual void RetirerReference() = 0;
};

// A counted reference to a wait window.
class TRefPatience {
 public:
  TRefPatience() = default;
  TRefPatience(ISVPatience* p) : p_(p) {
    if (p_) p_->AjouterReference();
  }
  TRefPatience(const TRefPatience& autre) : TRefPatience(autre.p_) {}
  TRefPatience& operator=(const TRefPatience& autre) {
    TRefPatience copie(autre);
    std::swap(p_, copie.p_);
    return *this;
  }
  ~TRefPatience() { Liberer(); }
  void Liberer() {
    ISVPatience* p = p_;
    p_ = nullptr;
    if (p) p->RetirerReference();
  }
  ISVPatience* operator->() const { return p_; }
  ISVPatience* get() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }

 private:
  ISVPatience* p_ = nullptr;
};

class TSVCustomPatience : public TFormeAttente, public ISVPatience, public ISVArrondi, public TAvecSkin {
 public:
  // The empty window with "Traitement en cours ...", [SVPOInfinie], no skin.
  explicit TSVCustomPatience(QWidget* proprietaire = nullptr);
  TSVCustomPatience(QWidget* proprietaire, TSVbsSkinData* skin, TSVPatienceOptions options, const String& texte);
  ~TSVCustomPatience() override;

  // ISVPatience
  bool EstInterrompu() const override { return interrompu_; }
  void DefinirTexte(const String& texte) override;
  void SetTexteInfoProgression(const String& texte) override;
  void SetValeur(std::uint32_t v) override;
  void SetValeurMin(std::uint32_t v) override;
  void SetValeurMax(std::uint32_t v) override;
  void Avancer(std::int32_t n) override;
  void Afficher() override;
  void Masquer() override;
  void AjouterReference() override { ++references_; }
  void RetirerReference() override;

  TSVCustomArrondi& Arrondi() override { return arrondi_; }

  String Caption() const;
  void SetCaption(const String& texte) { DefinirTexte(texte); }
  TSVPatienceOptions Options() const { return options_; }
  void SetOptions(TSVPatienceOptions v);
  std::uint32_t Valeur() const { return valeur_; }
  std::uint32_t ValeurMin() const { return valeurMin_; }
  std::uint32_t ValeurMax() const { return valeurMax_; }
  String TexteInfoProgression() const;
  // The properties of a form that a wait window does not use.
  static String Inutilise() { return "Inutilisé"_cp; }

  // The client area (inside the 8-pixel border).
  QSize TailleClient() const;
  QLabel& LabelTexte() { return *texte_; }
  QLabel& LabelInfo() { return *info_; }
  QLabel& LabelAttente() { return *attente_; }
  QLabel& Logo() { return *logo_; }
  TSVbsSkinGauge& Jauge() { return *jauge_; }
  TSVGaugeInfinie& JaugeInfinie() { return *jaugeInfinie_; }
  TSVbsSkinButton& BoutonInterrompre() { return *bouton_; }
  TColor CouleurFond() const { return couleurFond_; }
  void SetCouleurFond(TColor v) {
    couleurFond_ = v;
    update();
  }
  // A value waits for the gauge (throttled update).
  bool ValeurEnAttente() const { return enAttente_; }

 protected:
  // The empty form only, for a derived class that runs its own Initialiser.
  struct TSansInitialiser {};
  TSVCustomPatience(QWidget* proprietaire, TSansInitialiser);
  virtual void Initialiser(const String& texte, TSVPatienceOptions options, TSVbsSkinData* skin);
  void keyPressEvent(QKeyEvent* evenement) override;
  void closeEvent(QCloseEvent* evenement) override;
  void showEvent(QShowEvent* evenement) override;
  void hideEvent(QHideEvent* evenement) override;
  void mousePressEvent(QMouseEvent* evenement) override;
  void mouseMoveEvent(QMouseEvent* evenement) override;
  void paintEvent(QPaintEvent* evenement) override;
  void resizeEvent(QResizeEvent* evenement) override;

 private:
  void AppliquerOptions();
  void MettreAJourJauge();
  // A write of the value: at once, or kept for later under the throttle.
  void ValeurChangee();
  void AjusterTaille();
  void Disposer();
  void Repeindre();
  std::int64_t Maintenant() const;

  TSVCustomArrondi arrondi_;
  QRegion region_;
  QLabel* texte_ = nullptr;
  QLabel* info_ = nullptr;
  QLabel* attente_ = nullptr;
  QLabel* logo_ = nullptr;
  TSVbsSkinGauge* jauge_ = nullptr;
  TSVGaugeInfinie* jaugeInfinie_ = nullptr;
  TSVbsSkinButton* bouton_ = nullptr;
  TSVPatienceOptions options_ = SVPOInfinie;
  std::uint32_t valeur_ = 0, valeurMin_ = 0, valeurMax_ = 100;
  bool interrompu_ = false, initialise_ = false;
  int references_ = 0;
  std::int64_t derniereMiseAJour_ = 0;
  bool miseAJourFaite_ = false, enAttente_ = false;
  std::unique_ptr<TMinuterieBoucle> minuterie_;
  std::int32_t avantAttente_ = -1;
  TBoucleMessages* boucleAvantAttente_ = nullptr;
  TColor couleurFond_ = 0xCCCCCC;
  QPoint prise_;
  bool glisse_ = false;
};

// The wait window in the skin's colours (colour 0 inside, colour 5 border).
class TSVSkinPatience : public TSVCustomPatience {
 public:
  explicit TSVSkinPatience(QWidget* proprietaire = nullptr);
  TSVSkinPatience(QWidget* proprietaire, TSVbsSkinData* skin, TSVPatienceOptions options, const String& texte);

 protected:
  void Initialiser(const String& texte, TSVPatienceOptions options, TSVbsSkinData* skin) override;

 private:
  void AppliquerSkin(TSVbsSkinData& skin);
};

// The application's skin data of a number (the wait routines use 1); set
// by the window program's start. Unset, or answering null: no skin.
extern std::function<TSVbsSkinData*(int numero)> HookSkinApplication;

// The wait routines of the hooks: each shows a skinned wait window with the
// endless gauge, runs the job, and hides and frees the window in every
// case; an error of the job reaches the caller.
void PatienterSkin(const String& texte, const std::function<void()>& routine);
void PatienterSkinAvecDonnee(const String& texte, const std::function<void()>& routine);
// The window stays reachable by the job through PatienceEnCours.
void PatienterSkinAvecSuivi(const String& texte, const std::function<void(void*)>& routine, void* donnee);
// The window of the job now running under PatienterSkinAvecSuivi, or null.
ISVPatience* PatienceEnCours();

// The application's own wait window (made and freed by the application).
extern QPointer<TSVSkinPatience> PatienceGlobale;
// Hides it when it exists: the routine of the hook behind the kernel's
// MasquerPatienceGlobale.
void MasquerPatienceGlobaleSkin();
