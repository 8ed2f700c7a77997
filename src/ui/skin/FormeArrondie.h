#pragma once
// The rounded borderless form: every window of the system other than dialog
// and message boxes. A frameless top-level window cut by its rounded
// outline, with a coloured border and the title band drawn in its frame at
// the top. The form keeps its frame itself: the client area is inset by the
// border width all round and by the band's height + 4 at the top, the band
// moves the window when dragged, the edges and the grip resize it when it is
// resizeable, and Escape closes it.
#include <QEvent>
#include <QPoint>
#include <QRect>
#include <QWidget>
#include <functional>
#include <memory>

#include "platform/rtl/Chaine.h"
#include "ui/skin/Arrondi.h"
#include "ui/skin/PanelTitre.h"
#include "ui/skin/Skinnable.h"

class TClavierForme;

// The zones of the form's frame, numbered as the platform's hit codes.
enum TZoneForme : int {
  zfClient = 1,
  zfGauche = 10,
  zfDroite = 11,
  zfHaut = 12,
  zfBas = 15,
  zfBasDroite = 17,
  zfBoutonTitre = 18,
  zfTitre = 19,
};

// The event that asks the band to be painted again after a change.
inline constexpr QEvent::Type kEvenementRedisposition = QEvent::Type(1025);

class TSVCustomFormArrondie : public QWidget, public ISVArrondi {
 public:
  explicit TSVCustomFormArrondie(QWidget* parent = nullptr);
  ~TSVCustomFormArrondie() override;

  // Sets every default and makes the outline and the band; the creation
  // routine below runs it once the object is complete.
  virtual void InitialiserFiche();
  virtual TSVCustomPanelTitre* CreerPanelTitre();
  virtual void AjouterBoutonTitre(int position, const String& nom);
  virtual void SupprimerBoutonTitre(const String& nom);

  TSVCustomArrondi& Arrondi() override { return arrondi_; }
  TSVCustomPanelTitre* PanelTitre() const { return titre_; }
  bool AvecTitre() const { return avecTitre_; }
  void SetAvecTitre(bool v);
  bool Resizeable = false;
  int BorderWidth() const { return borderWidth_; }
  void SetBorderWidth(int v);
  TColor Color() const { return color_; }
  void SetColor(TColor v);
  const String& IdentifiantAide() const { return identifiantAide_; }
  void SetIdentifiantAide(const String& v);
  std::function<void(QWidget& sender)> OnBoutonAideTitreClick, OnBoutonFermerTitreClick,
      OnBoutonConfigutationTitreClick;

  // The client area in window coordinates, and the grip (bottom-right square).
  QRect RectangleClient() const { return contentsRect(); }
  QRect RectangleGrip() const;
  // The frame's zone at a point of the window (0 outside).
  int ZoneA(QPoint fenetre) const;
  // Relayout events received (the band painted again each time).
  int Redispositions() const { return redispositions_; }
  void Redisposer();

  // Makes a form of class F and runs its InitialiserFiche.
  template <class F, class... A>
  static std::unique_ptr<F> Creer(A&&... arguments) {
    auto forme = std::make_unique<F>(std::forward<A>(arguments)...);
    forme->InitialiserFiche();
    return forme;
  }

 protected:
  void paintEvent(QPaintEvent* evenement) override;
  void resizeEvent(QResizeEvent* evenement) override;
  void changeEvent(QEvent* evenement) override;
  void customEvent(QEvent* evenement) override;
  void mousePressEvent(QMouseEvent* evenement) override;
  void mouseMoveEvent(QMouseEvent* evenement) override;
  void mouseReleaseEvent(QMouseEvent* evenement) override;
  bool eventFilter(QObject* objet, QEvent* evenement) override;
  virtual void SurActivation(bool /*active*/) {}
  void Disposer();

  TSVCustomPanelTitre* titre_ = nullptr;

 private:
  void Marges();
  bool CommencerGeste(QPoint fenetre, QPoint ecran);
  void ContinuerGeste(QPoint ecran);

  TSVCustomArrondi arrondi_;
  QRegion region_;
  bool avecTitre_ = true;
  int borderWidth_ = 4;
  TColor color_ = 0;
  String identifiantAide_;
  int redispositions_ = 0;
  std::unique_ptr<TClavierForme> clavier_;
  // The gesture under way: a zone, where it started and the geometry then.
  int geste_ = 0;
  QPoint origineGeste_;
  QRect geometrieGeste_;
};

class TSVSkinFormArrondie : public TSVCustomFormArrondie, public TAvecSkin {
 public:
  explicit TSVSkinFormArrondie(QWidget* parent = nullptr);
  void InitialiserFiche() override;
  TSVCustomPanelTitre* CreerPanelTitre() override;
  std::function<void(TSVbsSkinData& skin)> OnPostInitSkinData;

  QString Caption() const { return titre_->Caption(); }
  void SetCaption(const QString& v);
  bool Aide() const { return titre_->BoutonAide(); }
  void SetAide(bool v);
  bool Fermer() const { return titre_->BoutonFermer(); }
  void SetFermer(bool v);
  bool Configuration() const { return titre_->BoutonConfiguration(); }
  void SetConfiguration(bool v);
  const QImage& Image() const { return titre_->Image(); }
  void SetImage(const QImage& v);

 protected:
  void paintEvent(QPaintEvent* evenement) override;
  void SurActivation(bool active) override;

 private:
  void AppliquerSkin(TSVbsSkinData& skin);
};

// The screen's form of that name (object name, any case), or null.
QWidget* ChercherFicheParNom(const QString& nom);
