#pragma once
// Modal windows. A form's ShowModal shows it and runs a nested Qt loop until
// its modal result is not 0 or the application quits (the result is then
// cancel, 2); the server's loop keeps running inside, through the bridge.
// The screens' "disable every other window" disables the other top-level
// windows and later enables exactly those again.
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <vector>

class QEventLoop;

class TBoucleModale {
 public:
  TBoucleModale() = default;
  ~TBoucleModale();
  TBoucleModale(const TBoucleModale&) = delete;
  TBoucleModale& operator=(const TBoucleModale&) = delete;

  // Shows the window application-modal and runs until a result is set; hides
  // it and answers the result. The result starts at 0.
  std::int32_t Executer(QWidget& fenetre);
  // Sets the result; a result other than 0 ends the loop.
  void DefinirResultat(std::int32_t resultat);
  std::int32_t Resultat() const { return resultat_; }
  bool EnCours() const { return boucle_ != nullptr; }

 private:
  std::int32_t resultat_ = 0;
  QEventLoop* boucle_ = nullptr;
};

// The visible, enabled top-level windows other than `sauf`, disabled from
// construction to destruction (or Reactiver); a window enabled or destroyed
// meanwhile is left alone.
class TFenetresDesactivees {
 public:
  explicit TFenetresDesactivees(const QWidget* sauf = nullptr);
  ~TFenetresDesactivees() { Reactiver(); }
  TFenetresDesactivees(const TFenetresDesactivees&) = delete;
  TFenetresDesactivees& operator=(const TFenetresDesactivees&) = delete;
  void Reactiver();
  std::size_t Nombre() const { return fenetres_.size(); }

 private:
  std::vector<QPointer<QWidget>> fenetres_;
};
