/*
 * Runs steps on an SMTP session through the loop helper and hands each step's bool back to the
 * caller once the step has ended.
 */
#include "platform/mail/TransportSmtp.h"

#include "platform/loop/BoucleMessages.h"
#include "platform/loop/TravailHorsBoucle.h"

namespace courriel {

TTransportSmtp::TTransportSmtp(TBoucleMessages* boucle) : boucle_(boucle ? boucle : BoucleCourante()) {}

TTransportSmtp::~TTransportSmtp() = default;

void ExecuterHorsBoucle(const std::function<void()>& travail, TBoucleMessages* boucle) {
  ::ExecuterHorsBoucle(travail, boucle);
}

bool TTransportSmtp::Executer(const std::function<bool(TSessionSmtp&)>& etape) {
  bool resultat = false;
  ::ExecuterHorsBoucle(
      [&] {
        // A step that throws counts as one that answered false.
        try {
          resultat = etape(session_);
        } catch (...) {
          resultat = false;
        }
      },
      boucle_);
  return resultat;
}

}  // namespace courriel
