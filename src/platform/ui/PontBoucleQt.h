#pragma once
// The bridge that lets Qt's loop drive ours when the server shows a window.
// Our loop stays the server's loop: Qt watches its epoll descriptor and runs
// one pass (TraiterMessages) whenever it is readable, and after every pass one
// single-shot timer is armed for the loop's next due timer. Posts from other
// threads write the loop's eventfd, which is in its epoll set, so they wake
// Qt too. A modal box runs a nested Qt loop; the bridge keeps serving the
// server's loop inside it.
//
// The program ends only by the loop's quit: when a pass ends on the message
// of PosterQuitter, the bridge quits Qt, which ends every nested loop too.
// Closing the last window never ends it.
//
// The server's synchronous waits (an order waiting for its answer) block in
// the loop's wait; under the bridge that wait is one turn of Qt's loop that
// excludes user input, so windows repaint and the loop's descriptors and
// timers are served, while the input that arrives is held and handed over
// once the outermost wait has ended: no command starts inside another.
//
// Invariants:
//  1. At most one bridge exists; it is made after the QApplication and goes
//     before it.
//  2. After every pass, and whenever Qt is about to sleep, the wake-up
//     timer is armed for the loop's next due timer, at 0 when messages
//     wait, or stopped when nothing is due: an idle program does not wake.
//  3. Qt is told to quit exactly when a pass sees the loop ended.
//  4. While a wait runs, user input is held; it is posted again, in the
//     order it came, once Qt is about to sleep outside every wait.
//  5. The one exception: during a windows' turn of a long operation, the
//     window opened to input (a wait window, the only enabled one) gets its
//     own input at once, so that the person can interrupt the operation;
//     every other window's input is held as in 4, and a server wait started
//     inside that turn holds everything again.
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/loop/BoucleMessages.h"

class QWidget;

class TPontBoucleQt {
 public:
  // The QApplication must exist. The bridge replaces the loop's wait and
  // turns off Qt's quit on the last window closed.
  explicit TPontBoucleQt(TBoucleMessages& boucle);
  ~TPontBoucleQt();
  TPontBoucleQt(const TPontBoucleQt&) = delete;
  TPontBoucleQt& operator=(const TPontBoucleQt&) = delete;

  // Runs Qt's loop (QApplication::exec) until the loop's quit, then the
  // loop's end work; answers the loop's quit code.
  int Executer();
  // One pass of our loop, then the wake-up timer. Tests call it to pump.
  void Passe();
  // Runs after every pass (a window that shows the server's state reads it
  // there, so that it costs nothing while nothing happens).
  void DefinirApresPasse(std::function<void()> routine);
  // Keeps the windows alive during a long operation that the server's loop
  // must not interrupt (a base being read): one Qt turn that paints and
  // handles the windows' own events, with no pass of the server's loop and
  // no user input (held for later, as during a wait).
  void TraiterEvenementsFenetres();
  // Opens a window to input during the windows' turns of a long operation
  // (see invariant 5), until it is closed, hidden or destroyed. The last
  // window opened and still shown is the one; the others wait their turn.
  void OuvrirEntree(QWidget& fenetre);
  void FermerEntree(const QWidget& fenetre);

  TBoucleMessages& Boucle() const { return boucle_; }
  // Depth of the server waits running now (0: none).
  int ProfondeurAttente() const { return profondeurAttente_; }
  // Passes run since the bridge was made: how often the program woke.
  std::int64_t NombrePasses() const { return passes_; }
  // Input events held by the waits running now.
  std::size_t EntreesRetenues() const;

  // The bridge in place, or null.
  static TPontBoucleQt* Courant();

 private:
  class TInterne;
  void Armer();
  void Attendre(int delaiMs);

  TBoucleMessages& boucle_;
  std::unique_ptr<TInterne> interne_;
  std::function<void()> apresPasse_;
  int profondeurAttente_ = 0;
  int suspension_ = 0;  // passes put off while the windows alone are served
  int profondeurOuverte_ = -1;  // the wait depth whose turn lets the open window's input pass
  std::int64_t passes_ = 0;
};
