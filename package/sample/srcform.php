<?php
// The handler of forms with a CAPTCHA: the answer must match the code that the CAPTCHA image put into the
// visitor's session (letter case ignored), and that code serves one post only; then form_nc.php sends the
// submission. Links from office mails (a query holding XXXXXCOMMANDXXXXX) carry no CAPTCHA.

// A command is a query name spelled exactly so, as form_nc.php reads it from the raw query; PHP's $_GET folds
// names ("a[]", leading blanks), and a folded one is an ordinary submission that needs the CAPTCHA.
$lw_is_command = false;
foreach (explode('&', isset($_SERVER['QUERY_STRING']) ? (string)$_SERVER['QUERY_STRING'] : '') as $lw_piece) {
    $lw_equals = strpos($lw_piece, '=');
    if (urldecode($lw_equals === false ? $lw_piece : substr($lw_piece, 0, $lw_equals)) === 'XXXXXCOMMANDXXXXX') {
        $lw_is_command = true;
    }
}
if (!$lw_is_command) {
    session_start();
    $expected = isset($_SESSION['captcha_code']) ? $_SESSION['captcha_code'] : '';
    // One image, one try: the code is gone once compared, right or wrong, so a solved code cannot be replayed
    // and a wrong guess cannot be followed by another against the same image.
    unset($_SESSION['captcha_code']);
    $given = isset($_POST['captcha_code']) ? $_POST['captcha_code'] : (isset($_GET['captcha_code']) ? $_GET['captcha_code'] : '');
    if (!is_string($expected) || $expected === '' || !is_string($given) || strcasecmp($given, $expected) !== 0) {
        http_response_code(400);
        header('Content-Type: text/plain; charset=utf-8');
        echo "The security code was not entered correctly.\n";
        exit;
    }
}
require __DIR__ . '/form_nc.php';
