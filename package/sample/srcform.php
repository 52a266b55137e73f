<?php
// The handler of forms with a CAPTCHA: the answer must match the code that the CAPTCHA image put into the
// visitor's session (letter case ignored); then form_nc.php sends the submission. Links from office mails
// (a query holding XXXXXCOMMANDXXXXX) carry no CAPTCHA.

if (!isset($_GET['XXXXXCOMMANDXXXXX'])) {
    session_start();
    $expected = isset($_SESSION['captcha_code']) ? $_SESSION['captcha_code'] : '';
    $given = isset($_POST['captcha_code']) ? $_POST['captcha_code'] : (isset($_GET['captcha_code']) ? $_GET['captcha_code'] : '');
    if (!is_string($expected) || $expected === '' || !is_string($given) || strcasecmp($given, $expected) !== 0) {
        http_response_code(400);
        header('Content-Type: text/plain; charset=utf-8');
        echo "The security code was not entered correctly.\n";
        exit;
    }
}
require __DIR__ . '/form_nc.php';
