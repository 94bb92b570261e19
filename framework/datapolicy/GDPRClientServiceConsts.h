/*
 * Holds compile-time constants only, so including it brings in no state and no start-up order. The
 * nested structs act as named scopes whose members are used together: an Urls setting is read with
 * its default page beside it, and an Analytics type is sent with a step. The stored keys and event
 * names are contracts with data already saved and with listeners, so their text matters more than
 * the constant's name. Changing a value changes behaviour even though all the code still compiles.
 */
#pragma once
// Names and values of the data-policy (consent) client: stored keys, context
// keys, events, analytics funnel, back-end paths and web pages.
namespace TarvellGames::Framework::Services::DataPolicy {

// Never needs an instance, as each member is static constexpr. Source files shorten the long name
// with aliases, such as Consts for the whole struct and Funnel for its Analytics part.
struct GDPRClientServiceConsts {
  static constexpr const char* SDK_VERSION = "0.4.0";
  static constexpr const char* SERVICE_MODULE_NAME = "GDPR";
  static constexpr const char* COMPANY_NAME = "Corvaxa";

  // The text of a stored key is the identity of the saved value. With a changed text, an installed
  // game no longer finds the player's answer and falls back to the default, as if it had never
  // been given. A successful data deletion writes false under this key and NO_RESPONSE under the
  // consent key.
  static constexpr const char* PERSISTENCY__DATA_POLICY_TERMS_OF_SERVICES_STATUS =
      "data_policy_terms_of_services_status";
  static constexpr const char* PERSISTENCY__DATA_POLICY_CONSENT_STATUS = "data_policy_consent_status";
  static constexpr const char* PERSISTENCY__TERMS_OF_SERVICES_STATUS_SYNCED = "terms_of_services_status_synced";
  static constexpr const char* PERSISTENCY__CONSENT_STATUS_SYNCED = "consent_status_synced";
  // Read with false as the default. While it is false and the consent status is still NO_RESPONSE,
  // the privacy settings open without their consent part.
  static constexpr const char* PERSISTENCY__CONSENT_SHOWED_ONCE = "data_policy_consent_showed_once";
  static constexpr const char* PERSISTENCY__ORIGINAL_LOCALE = "data_policy_original_locale";
  static constexpr const char* PERSISTENCY__LAST_LOCALE = "data_policy_last_locale";
  static constexpr const char* PERSISTENCY__CONSENT_LAST_READ_AD_NETWORK_LIST = "consent_last_read_ad_network_list";
  // The stored text says "controlled" where the constant says "checked", so search saved data by
  // the value, not by the constant's name.
  static constexpr const char* PERSISTENCY__CONSENT_LAST_CHECKED_APP_VERSION_NETWORK_LIST =
      "consent_last_controlled_app_version_network_list";

  // Seconds between a successful deletion of the player's data and the quit.
  static constexpr float WAIT_TIME_BEFORE_CLOSE = 10.0f;

  struct Context {
    static constexpr const char* NAME = "GDPRClientService";
    static constexpr const char* KEY__ROLLBACK_TIME_SCALE_VALUE = "RollbackTimeScaleValue";
    // This is the name of the context entry that holds the secret, not the secret itself.
    static constexpr const char* KEY__TG_API_APP_SECRET_GDPR = "HashSecretCode";
    static constexpr const char* KEY__SKIP_CONSENT_APPROVAL = "GDPRSkipConsentApproval";
  };

  // Listeners must match these texts exactly, including the spelling "concent" in the payload
  // keys. Each of the two events has its own status key, so a listener to both has to read a
  // different key for each.
  struct TGEvent {
    static constexpr const char* GDPR_CONSENT_CHANGED = "gdpr-consent-change";
    static constexpr const char* GDPR_CONSENT_CHANGED__PAYLOAD__CONCENT_STATUS =
        "gdpr-consent-change-payload-concent-status";
    static constexpr const char* GDPR_BOOT_CHECKS_COMPLETE = "gdpr-boot-complete";
    static constexpr const char* GDPR_BOOT_CHECKS_COMPLETE__PAYLOAD__CONCENT_STATUS =
        "gdpr-boot-complete-payload-concent-status";
    static constexpr const char* PAYLOAD__SDK_VERSION = "sdk_version";
  };

  // One funnel event pairs a TYPE with a STEP. Submitting the e-mailed code, for example, sends
  // "show_my_data" with "submit_code". Reports group by these texts, so a changed value starts a
  // new series.
  struct Analytics {
    static constexpr const char* EVENT_NAME = "gdpr_funnel";
    static constexpr const char* KEY__TYPE = "type";
    static constexpr const char* KEY__STEP = "step";
    static constexpr const char* KEY__SDK_VERSION = "sdk_version";
    static constexpr const char* TYPE__TOS_NOTICE = "tos_notice";
    static constexpr const char* TYPE__CONSENT_NOTICE = "consent_notice";
    static constexpr const char* TYPE__PRIVACY_SETTINGS = "privacy_settings";
    static constexpr const char* TYPE__SHOW_MY_DATA = "show_my_data";
    static constexpr const char* TYPE__DELETE_MY_DATA = "delete_my_data";
    static constexpr const char* TYPE__ERROR = "error";
    static constexpr const char* TYPE__CHANGE_CONSENT_STATUS = "change_consent_status";
    static constexpr const char* STEP__VISIBLE = "visible";
    static constexpr const char* STEP__CLOSE = "close";
    static constexpr const char* STEP__ACCEPT = "accept";
    static constexpr const char* STEP__DENY = "deny";
    static constexpr const char* STEP__CONSENT_ON = "consent_on";
    static constexpr const char* STEP__CONSENT_OFF = "consent_off";
    static constexpr const char* STEP__OK = "ok";
    static constexpr const char* STEP__TERMS_OF_SERVICES = "terms_of_services";
    static constexpr const char* STEP__SUBMIT_EMAIL = "submit_email";
    static constexpr const char* STEP__SUBMIT_CODE = "submit_code";
    static constexpr const char* STEP__ENTER_CODE = "enter_code";
    static constexpr const char* STEP__REQUEST_NEW_CODE = "request_new_code";
    // The first step is sent when the player confirms the first deletion dialog, the second only
    // after the back end has answered the deletion with success. The gap between their counts
    // therefore includes failed requests as well as players who turned back.
    static constexpr const char* STEP__CONFIRM_FIRST = "confirm_first";
    static constexpr const char* STEP__CONFIRM_SECOND = "confirm_second";
  };

  // The endpoints start with a slash and leave out the version part, which belongs to the base
  // address. A plain join of a base ending in "/v2" with "/accept" gives "/v2/accept", so a base
  // ending in a slash would double it.
  struct API {
    // The back end's base address (its path is "/v2") is the setting of this
    // name; without it the client runs offline.
    static constexpr const char* SETTING__URL_PRODUCTION = "GDPRClientService.Url";
    // The shared secret's setting, read when the context does not hold it.
    static constexpr const char* SETTING__SHARED_SECRET = "GDPRClientService.HashSecretCode";
    static constexpr const char* ENDPOINT__TOS_ACCEPT = "/accept";
    static constexpr const char* ENDPOINT__CONSENT_ACCEPT = "/consent/accept";
    static constexpr const char* ENDPOINT__CONSENT_DENY = "/consent/deny";
    static constexpr const char* ENDPOINT__PERSONAL_DATA_SHOW_REQUEST = "/personal-data/show";
    static constexpr const char* ENDPOINT__PERSONAL_DATA_VERIFY_EMAIL = "/personal-data/verify-email";
    static constexpr const char* ENDPOINT__PERSONAL_DATA_DELETE_REQUEST = "/personal-data/delete";
    static constexpr const char* ENDPOINT__GET_USER_DATA = "/get-user-data";
    static constexpr const char* ENDPOINT__GET_TEXT = "/get-text";
    static constexpr const char* ENDPOINT__GET_LANGUAGE_CONTENT = "/get-language-content";
    static constexpr float HTTP_TIMEOUT = 20.0f;
  };

  // The web pages opened in the system browser; each a setting with this default.
  struct Urls {
    static constexpr const char* SETTING__TERMS_OF_SERVICE = "GDPRClientService.TermsOfServiceUrl";
    static constexpr const char* SETTING__PRIVACY_POLICY = "GDPRClientService.PrivacyPolicyUrl";
    static constexpr const char* SETTING__TARVELL_PRIVACY_POLICY = "GDPRClientService.TarvellPrivacyPolicyUrl";
    static constexpr const char* SETTING__LEGAL_ADS = "GDPRClientService.LegalAdsUrl";
    static constexpr const char* TERMS_OF_SERVICE = "https://corvaxa.com/legal/terms-of-service";
    static constexpr const char* PRIVACY_POLICY = "https://corvaxa.com/privacy/policy";
    // Same default page as PRIVACY_POLICY. The separate setting still lets configuration send the
    // two links to different pages.
    static constexpr const char* TARVELL_PRIVACY_POLICY = "https://corvaxa.com/privacy/policy";
    static constexpr const char* LEGAL_ADS = "https://corvaxa.com/legal/ads";
  };

  // The directory already ends in a slash and the file name carries no extension.
  struct Paths {
    static constexpr const char* NETWORK_LIST_FILE = "NetworkList";
    static constexpr const char* NETWORK_LIST_PATH = "Assets/Vendor/tarvellgames/gdprclientservice/Resources/";
  };
};

}  // namespace TarvellGames::Framework::Services::DataPolicy
