#include "network/ModulesNetwork.h"

#include "kernel/objects/GestionnaireNomsDeClasse.h"
#include "network/BaseReseau.h"
#include "network/FormatSerialisation.h"
#include "network/IPAddress.h"
#include "network/ObjetReseau.h"
#include "network/OrdreReseau.h"
#include "network/TraceProtocole.h"
#include "network/TraceSimple.h"
#include "network/users/BaseUtilisateurs.h"
#include "network/users/ClientBaseUtilisateurs.h"

namespace {

void InitialiserIPAddress() { TGestionnaireNomsDeClasse::Enregistrer(TIPEndPoint::Classe()); }

const TModule kModules[] = {
    {"IPAddress", &InitialiserIPAddress, nullptr, true, false},
    {"TraceSimple", &CreerListeTraces, &LibererTraces, true, false},
    {"CommunicationIp", &CreerTraceReseau, nullptr, true, false},
    {"TraceProtocole", &CreerTableTraceProtocole, &LibererTableTraceProtocole, true, false},
    {"ObjetReseau", &InitialiserObjetReseau, nullptr, true, false},
    {"FormatSerialisation", &InitialiserFormatSerialisation, nullptr, true, false},
    {"OrdreReseau", &InitialiserOrdreReseau, nullptr, true, false},
    {"BaseReseau", &InitialiserBaseReseau, nullptr, true, false},
    {"BaseUtilisateurs", &CreerBaseUtilisateurs, &LibererBaseUtilisateurs, true, false},
    {"ClientBaseUtilisateurs", &CreerClientBaseUtilisateurs, &LibererClientBaseUtilisateurs, true, false},
};

}  // namespace

std::span<const TModule> ModulesNetwork() { return kModules; }
