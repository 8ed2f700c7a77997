#pragma once
// Hint windows and the hint manager. Each time a hint is about to show, the
// manager chooses the window class that shows it: the class chosen for that
// very control, else the one chosen for the control's exact class (a
// derived class does not match), else the default class. The windows are
// our own frameless windows cut by their region, never the platform's
// tooltip: a plain hint, a balloon with a tail aimed at its control, and a
// rounded hint (white for the kit's string lists). None animates.
//
// The data that travels with a hint belongs to the hint's information until
// a window takes it, so a hint that is not shown loses nothing.
#include <QEvent>
#include <QPointer>
#include <QRegion>
#include <QWidget>

#include <functional>
#include <memory>
#include <typeindex>
#include <unordered_map>

#include "platform/ui/MinuterieBoucle.h"

class THintWindow;

// A hint window class: its name and its factory.
struct TClasseFenetreBulle {
  const char* Nom;
  std::function<std::unique_ptr<THintWindow>()> Creer;
};

const TClasseFenetreBulle& ClasseHintWindow();  // the plain hint window
const TClasseFenetreBulle& ClasseSVHint();
const TClasseFenetreBulle& ClasseSVHintSansAnimation();
const TClasseFenetreBulle& ClasseSVHintBulle();
const TClasseFenetreBulle& ClasseSVHintArrondi();
const TClasseFenetreBulle& ClasseSVHintArrondiBlanc();

struct TSVHintProprietes {
  // Keyboard messages hide a hint (the usual rule); off, they let it stay.
  bool MasquageStandard = true;
};

struct TSVHintData {
  const TSVHintProprietes* Proprietes = nullptr;
  QPointer<QWidget> Controle;
};

// What the application knows of a hint about to show.
struct THintInfo {
  QPointer<QWidget> Controle;
  const TClasseFenetreBulle* Classe = nullptr;
  std::unique_ptr<TSVHintData> Donnees;
  QPoint Position;          // screen point of the hint's top left
  int LargeurMax = 0;       // the widest hint the application asks
};

class THintWindow : public QWidget {
 public:
  THintWindow();
  // The rectangle (at 0, 0) that the text needs, at most `largeurMax` wide.
  virtual QRect CalculerRectangle(int largeurMax, const QString& texte);
  // Shows the hint in the screen rectangle; takes the data.
  virtual void ActiverBulle(QRect rectangle, const QString& texte, std::unique_ptr<TSVHintData> donnees);
  // Whether an event reaching the application hides the hint.
  virtual bool MasqueSurEvenement(QEvent::Type type) const;
  const QString& Texte() const { return texte_; }

 protected:
  void paintEvent(QPaintEvent* evenement) override;
  QString texte_;
};

class TSVHint : public THintWindow {
 public:
  void ActiverBulle(QRect rectangle, const QString& texte, std::unique_ptr<TSVHintData> donnees) override;
  bool MasqueSurEvenement(QEvent::Type type) const override;
  const TSVHintProprietes& Proprietes() const { return proprietes_; }

 private:
  TSVHintProprietes proprietes_;
};

class TSVHintSansAnimation : public TSVHint {};

// Radius: the smallest of half the width, half the height and 8.
int RayonBulle(const QRect& rectangle);

// Places a balloon against its control (screen rectangles) and gives the
// tail's corner: 0 top left, 1 top right, 2 bottom left, 3 bottom right.
QRect PositionnerBulle(const QRect& controle, QRect rectangle, const QRect& bureau, int& coin);
// The balloon's region: a rounded body offset by 10 on the tail's sides
// and the tail's triangle.
QRegion RegionBulle(int largeur, int hauteur, int rayon, int coin);

class TSVHintBulle : public TSVHintSansAnimation {
 public:
  QRect CalculerRectangle(int largeurMax, const QString& texte) override;
  void ActiverBulle(QRect rectangle, const QString& texte, std::unique_ptr<TSVHintData> donnees) override;
  int Rayon() const { return rayon_; }
  int Coin() const { return coin_; }
  // The tail's corner, before the balloon shows (set by its placing otherwise).
  void SetCoin(int v) { coin_ = v; }

 protected:
  void paintEvent(QPaintEvent* evenement) override;

 private:
  int rayon_ = 8, coin_ = 0;
  bool aReconstruire_ = false;
};

class TSVHintArrondi : public TSVHintSansAnimation {
 public:
  QRect CalculerRectangle(int largeurMax, const QString& texte) override;
  void ActiverBulle(QRect rectangle, const QString& texte, std::unique_ptr<TSVHintData> donnees) override;
  int Rayon() const { return rayon_; }

 protected:
  void paintEvent(QPaintEvent* evenement) override;
  virtual void DessinerTexte(QPainter& peintre, const QRect& rectangle);

 private:
  int rayon_ = 8;
  bool aReconstruire_ = false;
};

class TSVHintArrondiBlanc : public TSVHintArrondi {
 public:
  TSVHintArrondiBlanc();
};

class THintManager {
 public:
  THintManager();
  // Control -> class; nothing in the system adds to it, the manager reads it.
  std::unordered_map<const QWidget*, const TClasseFenetreBulle*> ClassesParControle;
  // Exact control class -> class.
  std::unordered_map<std::type_index, const TClasseFenetreBulle*> ClassesParClasse;
  const TClasseFenetreBulle* ClasseParDefaut;
  TSVHintProprietes Proprietes;

  template <class C>
  void Associer(const TClasseFenetreBulle& classe) {
    ClassesParClasse[std::type_index(typeid(C))] = &classe;
  }
  // The application's show-hint routine: nothing for an empty text.
  void ChoisirFenetreBulle(QString& texte, bool& peutMontrer, THintInfo& info);
};

// The application's hints: a text shown at a screen point for a control,
// then cancelled, through the window class the manager chooses; and the
// hints of controls that carry one (their tool tip text), shown after the
// hint pause of the pointer resting on them and hidden after the hide
// pause, on the loop's clock.
class TAffichageBulles : public QObject {
 public:
  TAffichageBulles();
  ~TAffichageBulles() override;
  THintManager* Gestionnaire = nullptr;
  std::uint32_t HintPause = 500, HintHidePause = 2500;
  int LargeurMax = 300;

  void Montrer(const QString& texte, QPoint ecran, QWidget* source);
  void Annuler();
  THintWindow* FenetreCourante() const { return fenetre_.get(); }

 protected:
  bool eventFilter(QObject* objet, QEvent* evenement) override;

 private:
  std::unique_ptr<THintWindow> fenetre_;
  QPointer<QWidget> survole_;
  QPoint pointSurvol_;
  TMinuterieBoucle pause_, masquage_;
};
