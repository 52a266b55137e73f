<?php
// Receives the payment service's notifications. Each one is posted back to the service for verification; a
// verified notice of a completed payment is mailed to the office's form mailbox with the subject
// "PAYPAL_TRANSACTION", encrypted as the site's forms are.

define('LEDGERWELL_HANDLER_LIBRARY', true);
require __DIR__ . '/form_nc.php';  // its settings and functions

const LW_PAYMENT_VERIFY_URL = 'https://ipnpb.paypal.com/cgi-bin/webscr';

lw_check_settings();
if ($_SERVER['REQUEST_METHOD'] !== 'POST') lw_answer(400, 'Only notifications are taken here.');

$raw = file_get_contents('php://input');
$context = stream_context_create(array('http' => array(
    'method' => 'POST',
    'header' => "Content-Type: application/x-www-form-urlencoded\r\nConnection: close\r\n",
    'content' => 'cmd=_notify-validate&' . $raw,
    'timeout' => 60,
)));
$verdict = @file_get_contents(LW_PAYMENT_VERIFY_URL, false, $context);
if ($verdict === false) lw_answer(500, 'The notification could not be verified.');

$pairs = lw_parse_pairs($raw);
$completed = false;
foreach ($pairs as $pair) {
    if ($pair[0] === 'payment_status' && $pair[1] === 'Completed') $completed = true;
}
if (trim($verdict) !== 'VERIFIED' || !$completed) lw_answer(200, 'Nothing to record.');

$kept = array();
foreach ($pairs as $pair) {
    if ($pair[0] !== 'charset' && $pair[0] !== 'verify_sign') $kept[] = $pair;
}
if (!lw_send_text('PAYPAL_TRANSACTION', "XXXPAYPAL1: \r\n" . lw_field_lines($kept), true)) {
    lw_answer(500, 'The notification could not be sent.');
}
lw_answer(200, 'Recorded.');
