#pragma once
// The wait and trace window: a skinned rounded window with a text, an
// optional progress gauge with its percentage, an optional trace memo to
// which lines are added while work goes on, and a button that interrupts
// the work or, once it is over, closes the window. The application shows
// an error with its details in it and waits until the user closes it.
#include <QEventLoop>
#include <QPointer>

#include <memory>

#include "platform/rtl/Chaine.h"
#include "platform/ui/BoucleModale.h"
#include "ui/kit/Panneaux.h"
#include "ui/skin/BoutonSkin.h"
#include "ui/skin/ControlesPack.h"
#include "ui/skin/FormeArrondie.h"
#include "ui/skin/Memos.h"

class TFichePatience;
std::unique_ptr<TFichePatience> CreerFichePatience(TSVbsSkinData* skin, const String& titre, const String& texte,
                                                   bool traceAvant, bool avecTrace, bool interruptible,
                                                   bool avecJauge);

class TFichePatience : public TSVSkinFormArrondie {
 public:
  explicit TFichePatience(QWidget* parent = nullptr);
  ~TFichePatience() override;
  void InitialiserFiche() override;

  TZytPanel* PanelPere = nullptr;
  TZytPanel* PanelTexte = nullptr;
  TZytPanel* PanelBouton = nullptr;
  TSVbsSkinButton* BtnInterrompre = nullptr;
  TZytPanel* PanelGauge = nullptr;
  TZytPanel* PanelPourcent = nullptr;
  TSVbsSkinGauge* ProgressBar = nullptr;
  TZytPanel* PanelTrace = nullptr;
  TSVSkinMemo* Memo1 = nullptr;
  TSVbsSkinScrollBar* IEbsSkinScrollBar1 = nullptr;

  bool Interrompu() const { return interrompu_; }
  bool Fini() const { return fini_; }
  bool TraceAvant = false;
  // Adds text to the trace (before the old text with TraceAvant), painted
  // at once.
  void Tracer(const String& texte);
  // The work is over: the button closes; handles the window's events until
  // it is clicked or the window is hidden.
  void AttendreFin();
  // The client size the window takes when shown.
  QSize TailleClientAjustee() const;

 protected:
  void showEvent(QShowEvent* evenement) override;
  void hideEvent(QHideEvent* evenement) override;
  void resizeEvent(QResizeEvent* evenement) override;

 private:
  friend std::unique_ptr<TFichePatience> CreerFichePatience(TSVbsSkinData*, const String&, const String&, bool, bool,
                                                            bool, bool);
  void AjusterTaille();
  bool interrompu_ = false, fini_ = false, clique_ = false;
  std::unique_ptr<TFenetresDesactivees> desactivees_;
  QPointer<QEventLoop> attente_;
};

// Makes the window (skin or none), sets its title and text, and which parts
// show.
std::unique_ptr<TFichePatience> CreerFichePatience(TSVbsSkinData* skin, const String& titre, const String& texte,
                                                   bool traceAvant, bool avecTrace, bool interruptible,
                                                   bool avecJauge);
// The application's error window: the text, its details in the trace, held
// until the user closes it.
void AfficherErreurFichePatience(const String& titre, const String& texte, const String& details);
