#pragma once
// The administration frames in the screens' gallery, over the users base and
// the security settings given (the gallery program fills them with sample
// records); each frame is opened by the supervisor, so that every column and
// box shows.
class TBaseUtilisateurs;
class TClientBaseUtilisateurs;
class TClassParametreSecuriteClientServeur;

void EnregistrerEcransAdministration(TBaseUtilisateurs& base, TClientBaseUtilisateurs& client,
                                     TClassParametreSecuriteClientServeur& securite);
