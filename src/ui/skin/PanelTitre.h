#pragma once
// The title band of rounded windows and dialogs: a caption that wraps, an
// optional picture at the left, a row of 18 x 18 flat buttons at the right
// (close, configuration, help, a two-state toggle and named tool buttons)
// over a horizontal gradient. The band shows its buttons' hints itself, in
// balloons, because a form that forwards its frame's mouse to the band keeps
// them from the application's hint machinery.
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "platform/rtl/Chaine.h"
#include "platform/ui/MinuterieBoucle.h"
#include "ui/skin/Activation.h"
#include "ui/skin/Arrondi.h"
#include "ui/skin/Bulles.h"
#include "ui/skin/Skinnable.h"

class TSVFlatBoutonImage;

// (band, old height, new height)
using TChangementHauteurTitreEvent = std::function<void(QWidget& sender, int ancienne, int nouvelle)>;

enum class TAlignementTitre { Gauche, Droite, Centre };
enum class TAlignementVertical { Haut, Bas, Centre };

// The application's help: the page of an identifier shown, and its title.
// The window program's start sets them; until then the help button calls
// OnAideClick and its hint stays empty.
extern std::function<void(const String& identifiant)> HookAfficherAide;
extern std::function<String(const String& identifiant)> HookTitreAide;

class TSVCustomPanelTitre : public TSVCustomPanelArrondi, public ISVTransmetteurActivation {
 public:
  explicit TSVCustomPanelTitre(QWidget* parent = nullptr);
  ~TSVCustomPanelTitre() override;

  QString Caption() const { return label_->text(); }
  void SetCaption(const QString& v);
  const QImage& Image() const { return image_; }
  void SetImage(const QImage& v);
  TColor ImageTransparentColor() const { return transparente_; }
  void SetImageTransparentColor(TColor v);
  bool BoutonFermer() const { return fermer_ != nullptr; }
  void SetBoutonFermer(bool v);
  bool BoutonAide() const { return aide_ != nullptr; }
  void SetBoutonAide(bool v);
  bool BoutonConfiguration() const { return configuration_ != nullptr; }
  void SetBoutonConfiguration(bool v);
  bool BoutonConfigurationEnabled() const;
  void SetBoutonConfigurationEnabled(bool v);
  bool BasculeCours() const { return selection_ != nullptr; }
  void SetBasculeCours(bool v);
  bool AfficherCoursSelection() const { return afficherSelection_; }
  void SetAfficherCoursSelection(bool v);
  const String& IdentifiantAide() const { return identifiantAide_; }
  void SetIdentifiantAide(const String& v);
  const QString& HintBoutonAide() const { return hintAide_; }
  void SetHintBoutonAide(const QString& v);
  bool VertAutoSize() const { return vertAutoSize_; }
  void SetVertAutoSize(bool v);
  TAlignementTitre Alignment() const { return alignement_; }
  void SetAlignment(TAlignementTitre v);
  TAlignementVertical VerticalAlignment() const { return alignementVertical_; }
  void SetVerticalAlignment(TAlignementVertical v);
  bool Degrade() const { return degrade_; }
  void SetDegrade(bool v);
  TColor CouleurDebutDegrade() const { return debut_; }
  void SetCouleurDebutDegrade(TColor v);
  TColor CouleurFinDegrade() const { return fin_; }
  void SetCouleurFinDegrade(TColor v);

  std::function<void(QWidget& sender)> OnFermerClick, OnAideClick, OnConfigurationClick, OnBasculeCoursClick;
  TChangementHauteurTitreEvent SurHauteurChange;
  // The band's own mouse-down and click, also raised by its label.
  std::function<void(QWidget& sender, QMouseEvent& evenement)> OnMouseDown;
  std::function<void(QWidget& sender)> OnClick;

  // Appended when the position is negative or past the end, else inserted.
  TSVFlatBoutonImage* AjouterBoutonOutil(int position, const String& nom);
  void SupprimerBoutonOutil(const String& nom);
  TSVFlatBoutonImage* BoutonOutil(const String& nom) const;
  bool AListeBoutonsOutils() const { return outils_ != nullptr; }

  TSVTransmetteurActivation* Transmetteur() override { return &transmetteur_; }
  void SetEnabled(bool actif) override;

  // The enabled child control at that point of the band, or null.
  QWidget* ControleA(int x, int y) const;
  // Tells the band the pointer is there; true when the control under it changed.
  bool SurvolerPosition(int x, int y);

  QLabel* Label() const { return label_; }
  QLabel* ControleImage() const { return controleImage_; }
  TSVFlatBoutonImage* BoutonFermerControle() const { return fermer_; }
  TSVFlatBoutonImage* BoutonAideControle() const { return aide_; }
  TSVFlatBoutonImage* BoutonConfigurationControle() const { return configuration_; }
  TSVFlatBoutonImage* BoutonCoursSelection() const { return selection_; }
  TSVFlatBoutonImage* BoutonCoursTous() const { return tous_; }
  QWidget* ControleSurvole() const { return survole_; }
  THintWindow* FenetreBulle() const { return bulle_.get(); }
  bool AttenteActive() const { return attente_ && attente_->Actif(); }
  std::uint32_t HintPause = 500, HintHidePause = 2500;
  // Set by a form for the band it makes itself.
  bool CreeParFiche = false;

  // Redoes the layout (after every change of buttons, caption, picture or alignment).
  void Disposer();

 protected:
  void PeindreFond(QPainter& peintre) override;
  void resizeEvent(QResizeEvent* evenement) override;
  void mousePressEvent(QMouseEvent* evenement) override;
  void mouseReleaseEvent(QMouseEvent* evenement) override;
  void mouseMoveEvent(QMouseEvent* evenement) override;
  void leaveEvent(QEvent* evenement) override;
  bool eventFilter(QObject* objet, QEvent* evenement) override;

 private:
  TSVFlatBoutonImage* CreerBouton(const String& image);
  void Basculer();
  void AfficherBulle();
  void LibererBulle();
  void ArreterMinuteries();

  QLabel* label_;
  QLabel* controleImage_ = nullptr;
  QImage image_;
  TColor transparente_ = 0xFF00FF;
  TSVFlatBoutonImage *fermer_ = nullptr, *aide_ = nullptr, *configuration_ = nullptr;
  TSVFlatBoutonImage *selection_ = nullptr, *tous_ = nullptr;
  std::unique_ptr<std::vector<std::pair<String, TSVFlatBoutonImage*>>> outils_;
  bool afficherSelection_ = true;
  String identifiantAide_;
  QString hintAide_;
  bool vertAutoSize_ = true;
  TAlignementTitre alignement_ = TAlignementTitre::Gauche;
  TAlignementVertical alignementVertical_ = TAlignementVertical::Haut;
  bool degrade_ = true;
  TColor debut_ = 0x0000FF, fin_ = 0x008000;
  TSVTransmetteurActivation transmetteur_;
  QPointer<QWidget> survole_;
  // Made on the first hover: a band may exist before the loop.
  std::unique_ptr<TMinuterieBoucle> attente_, masquage_;
  std::unique_ptr<THintWindow> bulle_;
  TSVHintProprietes proprietesBulle_;
  bool clicLabel_ = false, disposant_ = false;
};

class TSVPanelTitre : public TSVCustomPanelTitre {
 public:
  using TSVCustomPanelTitre::TSVCustomPanelTitre;
};

enum class EnumTypeTitre { TT_Principal, TT_Secondaire };

// The main and secondary bands of windows, in the skin's colours and fonts.
class TSVSkinPanelTitre : public TSVCustomPanelTitre, public TAvecSkin {
 public:
  explicit TSVSkinPanelTitre(QWidget* parent = nullptr);
  EnumTypeTitre TypeTitre() const { return type_; }
  void SetTypeTitre(EnumTypeTitre v);

 protected:
  void paintEvent(QPaintEvent* evenement) override;

 private:
  void AppliquerSkin(TSVbsSkinData& skin);
  EnumTypeTitre type_ = EnumTypeTitre::TT_Principal;
};

// The band of dialogs and rounded forms, drawn active or inactive.
class TSVSkinPanelTitreDlg : public TSVCustomPanelTitre, public TAvecSkin {
 public:
  explicit TSVSkinPanelTitreDlg(QWidget* parent = nullptr);
  bool Active() const { return active_; }
  void SetActive(bool v);

 protected:
  void paintEvent(QPaintEvent* evenement) override;

 private:
  void AppliquerSkin(TSVbsSkinData& skin);
  bool active_ = true;
};
