/*
 * Supplies the English phrases as a map from phrase key to screen text. The map has two uses: it
 * fills the English table, which is current until a switch, and it is the base that every other
 * built-in language copies before its button labels are put over it. A text changed here therefore
 * also changes in the other languages, unless it is one of the replaced labels. The set of keys
 * matters as much as the texts, because a server document can replace the text of a key listed
 * here but cannot add a new key.
 */
#include "framework/datapolicy/ui/PhraseTables.h"

namespace TarvellGames::Framework::Services::DataPolicy::Translations {

// Builds a new map on each call and returns it by value, so a caller may overwrite entries without
// touching another table. The keys are spelled like the Phrase constants, which is how a lookup
// finds them; a misspelt key would show on screen as its name in braces. A key should be listed
// once, as a map keeps a single entry for repeated keys.
std::map<std::string, std::string> EnglishPhrases() {
  // Numbers in braces are filled by GetPhrase with parameters. Notice_BodyForExistingPlayers takes
  // two: with Foo and Bar it starts "Foo is now part of the Bar family of games", and the same {1}
  // is used again before both links. The color, b and link tags, with ids such as tosLink, are
  // part of the text, so a replacement has to carry them itself. Long texts are adjacent literals
  // joined without a separator, hence the space that ends a piece inside a sentence.
  return {
      {"Notice_Title", "Notice"},
      {"Notice_BodyForNewPlayers",
       R"(<color=#91959D>By tapping ACCEPT you agree to {0}'s <color=#1078FC><b><link="tosLink">Terms of Service</link></b></color> and acknowledge {0}'s <color=#1078FC><b><link="privacyPolicyLink">Privacy Policy</link></b></color> applies.</color>)"},
      {"Notice_BodyForExistingPlayers",
       R"(<color=#91959D>{0} is now part of the {1} family of games. By tapping ACCEPT you agree to {1}'s <color=#1078FC><b><link="tosLink">Terms of Service</link></b></color> and acknowledge {1}'s <color=#1078FC><b><link="privacyPolicyLink">Privacy Policy</link></b></color> applies.</color>)"},
      {"Notice_Accept", "ACCEPT"},
      {"Consent_Title", "Consent Notice"},
      {"Consent_Body",
       "<color=#91959D>Protecting your information and respecting your privacy is incredibly important to us. We "
       "would like your consent to show you personalized advertising in this game. We display advertising to help "
       "us deliver a free-to-play game experience, and personalized ads will be more relevant to your "
       "interests.\n\nPlease click “Agree” to confirm you are 16+ years old and would like to receive personalized "
       "advertising from {0} and our ad partners. If you click \"Decline\" you will continue to see advertisements, "
       "but they will not be personalized, except when delivered by our ad partners who have obtained your consent "
       "on other apps or sites. For more information, please click <color=#1078FC><b><link=\"legalAds\">here</link>"
       "</b></color>."},
      {"Consent_Accept", "Agree"},
      {"Consent_Deny", "Decline"},
      {"Consent_Ok", "Ok"},
      {"Consent_On", "ON"},
      {"Consent_Off", "OFF"},
      {"ShowMyData_Title", "Show My Data"},
      {"ShowMyData_Body",
       "<color=#91959D>Please enter your email address below to view your data.We will send you a code to verify "
       "your email is correct. </color>"},
      {"ShowMyData_EmailTitle", "Email"},
      {"ShowMyData_EnterCode", "ENTER CODE"},
      {"ShowMyData_Submit", "SUBMIT"},
      {"ShowMyData_EmailMessage", "Please enter a valid e-mail"},
      {"PrivacySettings_TermsOfService", "TERMS OF SERVICE"},
      {"PrivacySettings_PrivacySettings", "PRIVACY POLICY"},
      {"PrivacySettings_ChangeConsentStatus", "CHANGE CONSENT STATUS"},
      {"PrivacySettings_DeleteMyData", "DELETE MY DATA"},
      {"PrivacySettings_ShowMyData", "SHOW MY DATA"},
      {"DeleteMyData_Title", "Delete My Data"},
      {"DeleteMyData_Body",
       "<color=#91959D>If you delete your data you will lose all progress and be unable to continue your current "
       "game.</color>"},
      {"DeleteMyData_ConfirmationBody", "Are you sure you want to delete your data?"},
      {"DeleteMyData_Yes", "YES"},
      {"DeleteMyData_Cancel", "CANCEL"},
      {"DeleteMyDataConfirmation_Title", "Deleting your data is irreversible."},
      {"DeleteMyDataConfirmation_Body", "<color=#91959D>You will lose all of your progress.</color>"},
      {"DeleteMyDataConfirmation_ConfirmationBody", "<b>Are you sure?</b>"},
      {"DeleteMyDataConfirmation_Yes", "YES"},
      {"DeleteMyDataConfirmation_Cancel", "CANCEL"},
      {"DeletedData_Title", "We are sorry to see you go"},
      {"DeletedData_Body",
       "<color=#91959D>Your data deletion request has been put in the queue.\n If you want to play again, please "
       "re-launch the application.</color>"},
      {"DeletedData_Ok", "OK"},
      {"Success_Title", "Success"},
      {"Success_Body",
       "<color=#91959D>Email successfully verified. A copy of your data will be sent to your email address "
       "soon.</color>"},
      {"Success_Ok", "OK"},
      {"Confirmation_Title", "Confirmation"},
      {"Confirmation_Body",
       "<color=#91959D>Please enter the verification code you have received into the field below to receive your "
       "data. This may take a while - please make sure to check your spam folder if you do not receive it. If you "
       "have not yet received a code, tap Request New Code and a new one will be sent to the email "
       "provided.</color>"},
      {"Confirmation_Code", "Code"},
      {"Confirmation_RequestNewCode", "REQUEST NEW CODE"},
      {"Confirmation_Submit", "SUBMIT"},
      {"Confirmation_CodeMessage", "Please enter a valid code"},
      {"Error_Title", "Something went wrong"},
      {"Error_Body", "We couldn't handle your request. Please check your connection and try again."},
      {"Error_Ok", "OK"},
      {"Connection_Error_Title", "Connection Error"},
      {"Connection_Error_Body",
       "The action you are trying to perform requires an active internet connection. Please check your connection "
       "and try again."},
      {"Connection_Error_Ok", "OK"},
  };
}

}  // namespace TarvellGames::Framework::Services::DataPolicy::Translations
