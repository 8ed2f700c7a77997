#pragma once
// The dialog box on which every message box is built: a borderless rounded
// window with its title band at the top, a client panel that hosts one
// frame, and a row of skinned buttons at the bottom taken from a fixed set
// of eleven kinds. The box remembers which button closed it and turns that
// into a modal result. It is dragged by its body or its band, closes on
// Escape, and lays its buttons out again when its skin changes (their
// widths follow the skin's font).
//
// The box is built in code in two steps: the object, then InitialiserBoite
// (virtual), run by Creer once the object is complete.
//
// The client height and width are redefined: what the hosted frame gets,
// between the band and the button row, whatever their heights.
#include <QImage>
#include <QPointer>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/rtl/Chaine.h"
#include "ui/kit/Cadre.h"
#include "ui/kit/FormeKit.h"
#include "ui/skin/Arrondi.h"
#include "ui/skin/PanelTitre.h"
#include "ui/skin/Skinnable.h"

class TSVbsSkinButton;
class TSVbsSkinData;

enum TSVBDBouton : std::uint8_t {
  SVBAucun = 0,
  SVBYes = 1,
  SVBYesToAll = 2,
  SVBNo = 3,
  SVBNoToAll = 4,
  SVBCancel = 5,
  SVBOK = 6,
  SVBRetry = 7,
  SVBFermer = 8,
  SVBCreer = 9,
  SVBInterrompre = 10,
};
inline constexpr int kNombreBoutonsBoite = 11;
// A set of button kinds: bit n for ordinal n.
using TSVBDBoutons = std::uint16_t;
constexpr TSVBDBoutons EnsembleBoutons(std::initializer_list<TSVBDBouton> boutons) {
  TSVBDBoutons e = 0;
  for (TSVBDBouton b : boutons) e = TSVBDBoutons(e | (1u << b));
  return e;
}
constexpr bool Contient(TSVBDBoutons e, int ordinal) { return ordinal >= 0 && ordinal < 16 && (e >> ordinal) & 1u; }

// The modal result of a button ordinal (its low seven bits); 0 for none,
// Create, Interrupt and anything outside the set.
std::int32_t ResultatModal(std::uint8_t ordinal);
// The caption of a button kind ("" for none).
String LibelleBouton(int ordinal);

// Makes the frame a box hosts, with the box's client panel as parent.
using TFabriqueCadre = std::function<TSVFrame*(QWidget* parent)>;
template <class C>
TFabriqueCadre FabriqueCadre() {
  return [](QWidget* parent) -> TSVFrame* { return new C(parent); };
}

class TSVCustomBoiteDeDialogue : public TFormeKit, public ISVSkinnable, public ISVArrondi {
 public:
  TSVCustomBoiteDeDialogue();
  ~TSVCustomBoiteDeDialogue() override;

  // Builds the box: outline, band, client panel, button panel, then the
  // skin, the buttons, the picture and the frame, in that order.
  virtual void InitialiserBoite(TSVBDBoutons boutons, const QString& legende, const TFabriqueCadre& cadre,
                                const QImage* image, TSVbsSkinData* skin);
  virtual TSVCustomPanelTitre* CreerPanelTitre();
  virtual void AjouterBoutonTitre(int position, const String& nom);
  virtual void SupprimerBoutonTitre(const String& nom);
  // Shows the box modally; the flag is for the message boxes' queue.
  virtual void Executer(bool modal);

  // Makes a box of class B and initialises it.
  template <class B>
  static std::unique_ptr<B> Creer(TSVBDBoutons boutons = 0, const QString& legende = {},
                                  const TFabriqueCadre& cadre = {}, const QImage* image = nullptr,
                                  TSVbsSkinData* skin = nullptr) {
    auto boite = std::make_unique<B>();
    boite->InitialiserBoite(boutons, legende, cadre, image, skin);
    return boite;
  }

  TSVCustomSkinnable& SVSkinInformations() override { return skinnable_; }
  TSVCustomArrondi& Arrondi() override { return arrondi_; }

  TSVBDBoutons Boutons() const { return boutons_; }
  void SetBoutons(TSVBDBoutons boutons);
  TSVbsSkinButton* Bouton(int ordinal) const;
  int LargeurBouton(int ordinal) const;
  bool BoutonActif(int ordinal) const;
  void SetBoutonActif(int ordinal, bool actif);
  // An extra routine run when that button is clicked, before the box closes.
  void SetEvenementBouton(int ordinal, std::function<void(TSVCustomBoiteDeDialogue&)> routine);
  std::uint8_t BoutonChoisi() const { return boutonChoisi_; }
  std::int32_t Resultat() const { return ResultatModal(boutonChoisi_); }

  void DefinirCadre(const TFabriqueCadre& cadre);
  TSVFrame* Cadre() const { return cadre_; }
  void DimensionnerAuCadre();
  void FocaliserBouton(int ordinal);
  static TSVCustomBoiteDeDialogue* BoiteDeDialogueParente(QWidget* controle);

  // The area the hosted frame gets.
  int ClientHeight() const;
  void SetClientHeight(int v);
  int ClientWidth() const;
  void SetClientWidth(int v);

  TSVCustomPanelTitre* PanelTitre() const { return titre_; }
  TSVPanelArrondi* PanelClient() const { return panelClient_; }
  QWidget* PanelBoutons() const { return panelBoutons_; }
  // The window's client area (inside the border), parent of the band and panels.
  QWidget* Fond() const { return fond_; }
  bool AvecTitre() const { return avecTitre_; }
  void SetAvecTitre(bool v);
  TColor Color() const { return color_; }
  void SetColor(TColor v);
  QString Caption() const;
  void SetCaption(const QString& v);
  bool Aide() const;
  void SetAide(bool v);
  bool Configuration() const;
  void SetConfiguration(bool v);
  bool BoutonFermerTitre() const;
  void SetBoutonFermerTitre(bool v);
  const QImage& Image() const;
  void SetImage(const QImage& v);
  String IdentifiantAide;
  bool NePasEnregistrer = false;
  std::function<void(TSVCustomBoiteDeDialogue&)> OnBoutonAideTitreClick, OnBoutonFermerTitreClick,
      OnBoutonConfigutationTitreClick;

  // The band's close button: answers like the most negative button of the set.
  void FermerParTitre();
  // Closes the box (its modal display ends; the chosen button stays).
  void Fermer();
  // Lays the buttons out again (the skin-changed routine's work).
  void CalculerPanelBoutons();
  // The width the buttons need: 1 + their widths (+ 2 each without a skin).
  int LargeurPanelBoutons() const { return largeurPanel_; }

  static constexpr int kBordure = 8;

 protected:
  void resizeEvent(QResizeEvent* evenement) override;
  void paintEvent(QPaintEvent* evenement) override;
  bool eventFilter(QObject* objet, QEvent* evenement) override;
  void Redimensionner();
  // The band's routines and settings every box gives its band.
  void CablerPanelTitre(TSVCustomPanelTitre& titre);
  void PlacerBoutons();
  void ConstruireBoutons();
  virtual void ClicBouton(int ordinal);
  // The skin-changed routine of the box; its classes replace it.
  virtual void SurChangementSkin(TSVbsSkinData& skin);

  TSVCustomPanelTitre* titre_ = nullptr;
  TSVPanelArrondi* panelClient_ = nullptr;

 private:
  int TermeTitre() const;
  int TermeBoutons() const;
  int TermeClient() const;
  void Disposer();

  TSVCustomArrondi arrondi_;
  TSVCustomSkinnable skinnable_;
  QRegion region_;
  QWidget* fond_ = nullptr;
  QWidget* panelBoutons_ = nullptr;
  QPointer<TSVFrame> cadre_;
  bool avecTitre_ = true;
  TColor color_ = 0;
  TSVBDBoutons boutons_ = 0;
  std::array<TSVbsSkinButton*, kNombreBoutonsBoite> crees_{};
  std::array<int, kNombreBoutonsBoite> largeurs_{};
  std::array<bool, kNombreBoutonsBoite> actifs_{};
  std::array<std::function<void(TSVCustomBoiteDeDialogue&)>, kNombreBoutonsBoite> evenements_;
  std::uint8_t boutonChoisi_ = 0;
  int largeurPanel_ = 0;
  bool enReglage_ = false;
  // Dragging: where the press was, and the window's place then.
  bool glisse_ = false;
  QPoint origine_, positionOrigine_;
};

// The general box: publishes the band's caption, buttons and picture.
class TSVBoiteDeDialogueGenerale : public TSVCustomBoiteDeDialogue {
 public:
  using TSVCustomBoiteDeDialogue::TSVCustomBoiteDeDialogue;
};

// The base of the skinned frames of the screens: its colour is shade 0 of
// its skin's colour set, and when it is put into a skinned window without
// a skin of its own it takes the window's.
class TSVSkinFrame : public TSVFrame, public TAvecSkin {
 public:
  explicit TSVSkinFrame(QWidget* proprietaire = nullptr, TSVbsSkinData* skin = nullptr,
                        const String& classe = "TSVFrame");
  ~TSVSkinFrame() override;
  std::function<void(TSVSkinFrame&)> OnDestroy, OnShowingChanged;
  std::function<void(TSVbsSkinData& skin)> OnPostInitSkinData;

 protected:
  void changeEvent(QEvent* evenement) override;
  void showEvent(QShowEvent* evenement) override;
  void hideEvent(QHideEvent* evenement) override;

 private:
  void AppliquerSkin(TSVbsSkinData& skin);
};
