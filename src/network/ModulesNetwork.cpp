/*
 * Gathers the start-up and release routines of the network layer into one constant table and hands
 * it out as a span. Nothing is run here: whoever receives the span calls the routines. The order
 * of the entries is the order in which the modules build on one another.
 */
#include "network/ModulesNetwork.h"

#include "kernel/objects/GestionnaireNomsDeClasse.h"
#include "network/objects/BaseReseau.h"
#include "network/objects/FormatSerialisation.h"
#include "network/transport/IPAddress.h"
#include "network/objects/ObjetReseau.h"
#include "network/objects/OrdreReseau.h"
#include "network/sessions/SvClientServeur.h"
#include "network/sessions/SvServeur.h"
#include "network/transport/TraceProtocole.h"
#include "network/transport/TraceSimple.h"
#include "network/users/BaseUtilisateurs.h"
#include "network/users/ClientBaseUtilisateurs.h"
#include "network/bases/CommandeModification.h"
#include "network/bases/NetBase.h"
#include "network/bases/NetControleBase.h"
#include "network/bases/NetDatabaseFormatter.h"
#include "network/bases/NetDonnee.h"
#include "network/bases/NetFichier.h"
#include "network/bases/NetFormatter.h"
#include "network/bases/NetSessionDeTravail.h"

namespace {

// TIPEndPoint needs nothing more than its class registration, so this small function gives it the
// same form of entry as the other modules.
void InitialiserIPAddress() { TGestionnaireNomsDeClasse::Enregistrer(TIPEndPoint::Classe()); }

// A new module goes after those it relies on: SvClientServeur stands before SvServeur, whose class
// derives from it. A null third field marks a module with nothing to release.
const TModule kModules[] = {
    {"IPAddress", &InitialiserIPAddress, nullptr, true, false},
    {"TraceSimple", &CreerListeTraces, &LibererTraces, true, false},
    {"CommunicationIp", &CreerTraceReseau, nullptr, true, false},
    {"TraceProtocole", &CreerTableTraceProtocole, &LibererTableTraceProtocole, true, false},
    {"ObjetReseau", &InitialiserObjetReseau, nullptr, true, false},
    {"FormatSerialisation", &InitialiserFormatSerialisation, nullptr, true, false},
    {"OrdreReseau", &InitialiserOrdreReseau, nullptr, true, false},
    {"SvClientServeur", &TSvClientServeur::DeclarerProprietes, nullptr, true, false},
    {"SvServeur", &TSvServeur::DeclarerProprietes, nullptr, true, false},
    {"BaseReseau", &InitialiserBaseReseau, nullptr, true, false},
    {"BaseUtilisateurs", &CreerBaseUtilisateurs, &LibererBaseUtilisateurs, true, false},
    {"ClientBaseUtilisateurs", &CreerClientBaseUtilisateurs, &LibererClientBaseUtilisateurs, true, false},
    {"NetFormatter", &InitialiserNetFormatter, nullptr, true, false},
    {"NetFichier", &InitialiserNetFichier, nullptr, true, false},
    {"NetDonnee", &InitialiserNetDonnee, nullptr, true, false},
    {"NetDatabaseFormatter", &InitialiserNetDatabaseFormatter, nullptr, true, false},
    {"NetControleBase", &InitialiserNetControleBase, nullptr, true, false},
    {"NetSessionDeTravail", &InitialiserNetSessionDeTravail, nullptr, true, false},
    {"NetBase", &InitialiserNetBase, nullptr, true, false},
    {"CommandeModification", &InitialiserCommandeModification, nullptr, true, false},
};

}  // namespace

// The table has static storage, so the span stays valid for the whole run and the caller frees
// nothing.
std::span<const TModule> ModulesNetwork() { return kModules; }
