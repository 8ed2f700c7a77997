#pragma once
// The kit's two wait forms and the plain wait routines behind the hooks of
// kernel/system/Dialogues.h under the window: a job runs while a small
// frameless form shows its text and every other window of the program is
// disabled; the form goes and the windows come back in every case, and an
// error of the job reaches the caller.
#include <QLabel>
#include <QWidget>

#include <functional>
#include <memory>

#include "platform/rtl/Chaine.h"
#include "platform/ui/BoucleModale.h"
#include "ui/kit/Panneaux.h"

// What both wait forms are: a small frameless tool window that, while shown,
// keeps every other window of the program disabled.
class TFormeAttente : public QWidget {
 public:
  explicit TFormeAttente(QWidget* proprietaire);

 protected:
  void showEvent(QShowEvent* evenement) override;
  void hideEvent(QHideEvent* evenement) override;

 private:
  std::unique_ptr<TFenetresDesactivees> desactivees_;
};

// The wait form of PatienterPendant: a picture above a navy band of text,
// 172 pixels wide unless the text needs more.
class TPatienter : public TFormeAttente {
 public:
  TPatienter(QWidget* proprietaire, const String& texte);
  TZytPanel* Panel1 = nullptr;
  QLabel* Image1 = nullptr;
  TGraphicPanel* Texte = nullptr;
};

namespace kit {

// The wait form of PatienterPendantAvecSuivi and of the short waits that
// their callers run themselves: a picture and up to a few lines on blue.
class TPatience2 : public TFormeAttente {
 public:
  TPatience2(QWidget* proprietaire, const String& texte);
  TZytPanel* Panel1 = nullptr;
  QLabel* Image1 = nullptr;
  QLabel* Texte = nullptr;
};

void PatienterPendantParDefaut(const String& texte, const std::function<void()>& routine);
void PatienterPendantAvecDonneeParDefaut(const String& texte, const std::function<void()>& routine);
void PatienterPendantAvecSuiviParDefaut(const String& texte, const std::function<void(void*)>& routine,
                                        void* donnee);
// The short wait of kernel's TPatience2: shown or hidden.
void Patience2ParDefaut(const String& texte, bool visible);

}  // namespace kit

// Called with each wait form once it is shown, before its job: the tests
// look at it there.
extern std::function<void(QWidget& forme)> SurFormeAttenteMontree;
