#include "network/ModulesNetwork.h"

#include "kernel/objects/GestionnaireNomsDeClasse.h"
#include "network/IPAddress.h"
#include "network/TraceProtocole.h"
#include "network/TraceSimple.h"

namespace {

void InitialiserIPAddress() { TGestionnaireNomsDeClasse::Enregistrer(TIPEndPoint::Classe()); }

const TModule kModules[] = {
    {"IPAddress", &InitialiserIPAddress, nullptr, true, false},
    {"TraceSimple", &CreerListeTraces, &LibererTraces, true, false},
    {"CommunicationIp", &CreerTraceReseau, nullptr, true, false},
    {"TraceProtocole", &CreerTableTraceProtocole, &LibererTableTraceProtocole, true, false},
};

}  // namespace

std::span<const TModule> ModulesNetwork() { return kModules; }
