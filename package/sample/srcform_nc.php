<?php
// Mails one form submission to the office's form mailbox as "name: value" lines, S/MIME-encrypted for the
// office's certificate when encryption is on. Uploaded files are left in the site folder under a random name
// for the office to fetch; the mail names that file. form.php (with the CAPTCHA) and paypal_listener.php use
// the settings and functions of this file.

// Settings filled in when the site is published: each value stands alone on its line.
$lw_form_email = <<<'LEDGERWELL_SETTING'
[COMPANYFORMEMAIL]
LEDGERWELL_SETTING;
$lw_encryption = <<<'LEDGERWELL_SETTING'
[COMPANYFORMENCRYPTION]
LEDGERWELL_SETTING;
$lw_cert_path = <<<'LEDGERWELL_SETTING'
[COMPANYCERTPATH]
LEDGERWELL_SETTING;
$lw_home_path = <<<'LEDGERWELL_SETTING'
[COMPANYHOMEPATH]
LEDGERWELL_SETTING;
$lw_website_url = <<<'LEDGERWELL_SETTING'
[COMPANYWEBSITEURL]
LEDGERWELL_SETTING;

const LW_COMMAND_FIELD = 'XXXXXCOMMANDXXXXX';
const LW_MAX_UPLOAD_BYTES = 2000000;
// The header block in front of an encrypted text, and the headers of a mail sent in the clear.
const LW_TEXT_HEADERS = "Content-Type: text/plain;\r\ncharset=\"iso-8859-1\"\r\nContent-Transfer-Encoding: 7bit\r\n";
const LW_MAIL_TEXT_HEADERS = "Content-Type: text/plain;\r\n charset=\"iso-8859-1\"\r\nContent-Transfer-Encoding: 7bit";

// Answers the request with a status and one line of text, and ends the script.
function lw_answer($status, $text)
{
    http_response_code($status);
    header('Content-Type: text/plain; charset=utf-8');
    echo $text, "\n";
    exit;
}

// One mail address: no blank, no line end, no angle bracket, an "@" with text on both sides.
function lw_valid_address($address)
{
    return is_string($address) && strlen($address) <= 254
        && preg_match('/^[^\s<>@,;"()\\\\]+@[^\s<>@,;"()\\\\]+$/D', $address) === 1;
}

function lw_valid_path($path)
{
    return is_string($path) && $path !== '' && strpbrk($path, "\r\n\0") === false;
}

// The filled settings must be usable before anything is sent.
function lw_check_settings()
{
    global $lw_form_email, $lw_encryption, $lw_cert_path, $lw_home_path, $lw_website_url;
    if (!lw_valid_address($lw_form_email)) lw_answer(500, 'The form address of this site is not set up.');
    if ($lw_encryption !== '1' && $lw_encryption !== '0') lw_answer(500, 'The encryption setting of this site is not set up.');
    if (!lw_valid_path($lw_cert_path) || !lw_valid_path($lw_home_path) || !lw_valid_path($lw_website_url)) {
        lw_answer(500, 'The folders of this site are not set up.');
    }
}

// A field line's name: a letter, then letters, digits and underscores.
function lw_field_name_ok($name)
{
    return is_string($name) && preg_match('/^[A-Za-z][A-Za-z0-9_]*$/D', $name) === 1;
}

// The pairs of a query or a url-encoded body, in the order they were sent, with the values' bytes as posted.
function lw_parse_pairs($raw)
{
    $pairs = array();
    foreach (explode('&', (string)$raw) as $piece) {
        if ($piece === '') continue;
        $equals = strpos($piece, '=');
        $name = urldecode($equals === false ? $piece : substr($piece, 0, $equals));
        $value = $equals === false ? '' : urldecode(substr($piece, $equals + 1));
        $pairs[] = array($name, $value);
    }
    return $pairs;
}

// "name: value" and CR LF for every pair whose name can be a field line's name.
function lw_field_lines($pairs)
{
    $lines = '';
    foreach ($pairs as $pair) {
        if (lw_field_name_ok($pair[0]) && is_string($pair[1])) $lines .= sprintf("%s: %s\r\n", $pair[0], $pair[1]);
    }
    return $lines;
}

// The query's pairs, then the posted ones, in the order received.
function lw_request_pairs()
{
    $pairs = lw_parse_pairs(isset($_SERVER['QUERY_STRING']) ? $_SERVER['QUERY_STRING'] : '');
    $type = isset($_SERVER['CONTENT_TYPE']) ? $_SERVER['CONTENT_TYPE'] : '';
    if (stripos($type, 'multipart/form-data') === 0) {
        // PHP has read a multipart body itself.
        foreach ($_POST as $name => $value) $pairs[] = array((string)$name, $value);
    } elseif ($_SERVER['REQUEST_METHOD'] === 'POST') {
        $pairs = array_merge($pairs, lw_parse_pairs(file_get_contents('php://input')));
    }
    return $pairs;
}

// The whole S/MIME message (its own headers, an empty line, base64) of $text for the certificate "cert.der",
// made with triple DES; false on any failure. The text goes in as bytes, so uploads stay intact.
function lw_encrypt($text)
{
    global $lw_cert_path;
    $der = @file_get_contents($lw_cert_path);
    if ($der === false || $der === '') return false;
    // PHP's OpenSSL functions read PEM only.
    $pem = "-----BEGIN CERTIFICATE-----\n" . chunk_split(base64_encode($der), 64, "\n") . "-----END CERTIFICATE-----\n";
    $certificate = @openssl_x509_read($pem);
    if ($certificate === false) return false;
    $folder = sys_get_temp_dir();
    $plain_file = tempnam($folder, 'lwp');
    $smime_file = tempnam($folder, 'lws');
    $smime = false;
    try {
        if ($plain_file !== false && $smime_file !== false
            && file_put_contents($plain_file, $text) === strlen($text)
            && openssl_pkcs7_encrypt($plain_file, $smime_file, $certificate, array(), PKCS7_BINARY, OPENSSL_CIPHER_3DES)) {
            $smime = file_get_contents($smime_file);
        }
    } finally {
        if ($plain_file !== false) @unlink($plain_file);
        if ($smime_file !== false) @unlink($smime_file);
    }
    return ($smime === false || $smime === '') ? false : $smime;
}

// An S/MIME message split into its header lines (CR LF between them) and its base64 body (CR LF line ends).
function lw_split_smime($smime)
{
    $smime = str_replace("\r\n", "\n", $smime);
    $end = strpos($smime, "\n\n");
    if ($end === false) return false;
    $headers = str_replace("\n", "\r\n", substr($smime, 0, $end));
    $body = str_replace("\n", "\r\n", ltrim(substr($smime, $end + 2), "\n"));
    return array($headers, $body);
}

function lw_send($subject, $body, $headers)
{
    global $lw_form_email;
    // mail() ends the body with a line end of its own.
    if (substr($body, -2) === "\r\n") $body = substr($body, 0, -2);
    return mail($lw_form_email, $subject, $body, $headers);
}

// Sends field lines (or a PayPal notice's text) with $subject: encrypted when encryption is on, with the
// text/plain header block in front when $with_header_block is set. The S/MIME headers become the mail's
// headers, or with $smime_in_body the whole S/MIME message is the body of a text/plain mail. Nothing is sent
// in the clear when the encryption fails.
function lw_send_text($subject, $text, $with_header_block, $smime_in_body = false)
{
    global $lw_encryption;
    if ($lw_encryption !== '1') return lw_send($subject, $text, LW_MAIL_TEXT_HEADERS);
    $smime = lw_encrypt($with_header_block ? LW_TEXT_HEADERS . "\r\n" . $text : $text);
    $parts = $smime === false ? false : lw_split_smime($smime);
    if ($parts === false) return false;
    if ($smime_in_body) return lw_send($subject, $parts[0] . "\r\n\r\n" . $parts[1], LW_MAIL_TEXT_HEADERS);
    return lw_send($subject, $parts[1], $parts[0]);
}

// The uploads of allowed types and sizes, each as array(field name, file name, content type, bytes).
function lw_allowed_uploads()
{
    $uploads = array();
    foreach ($_FILES as $field => $file) {
        if (!lw_field_name_ok((string)$field) || !is_array($file) || !is_string($file['name'])) continue;
        if ($file['error'] !== UPLOAD_ERR_OK || $file['size'] < 1 || $file['size'] > LW_MAX_UPLOAD_BYTES) continue;
        $point = strrpos($file['name'], '.');
        $extension = $point === false ? '' : strtolower(substr($file['name'], $point + 1));
        if (!in_array($extension, array('jpeg', 'jpg', 'gif', 'pdf'), true)) continue;
        if (!is_uploaded_file($file['tmp_name'])) continue;
        $bytes = file_get_contents($file['tmp_name']);
        if ($bytes === false || strlen($bytes) < 1 || strlen($bytes) > LW_MAX_UPLOAD_BYTES) continue;
        $type = preg_replace('/[^A-Za-z0-9\/.+-]/', '', (string)$file['type']);
        $uploads[] = array((string)$field, str_replace(array('"', "\r", "\n"), '_', $file['name']),
                           $type === '' ? 'application/octet-stream' : $type, $bytes);
    }
    return $uploads;
}

// The request's multipart boundary with its two leading hyphens, or false.
function lw_request_boundary()
{
    $type = isset($_SERVER['CONTENT_TYPE']) ? $_SERVER['CONTENT_TYPE'] : '';
    if (preg_match('/boundary="?([^";\s]+)"?/i', $type, $match) !== 1) return false;
    return '--' . $match[1];
}

// Leaves the field lines and the uploads in one new file of the site folder and mails its path.
function lw_send_with_uploads($field_lines, $uploads, $boundary)
{
    global $lw_home_path, $lw_encryption;
    $content = $boundary . "\r\n" . $field_lines;
    foreach ($uploads as $upload) {
        $content .= $boundary . "\r\n"
            . sprintf("Content-Disposition: form-data; name=\"%s\"; filename=\"%s\"\r\n", $upload[0], $upload[1])
            . 'Content-Type: ' . $upload[2] . "\r\n\r\n" . $upload[3];
    }
    $content .= $boundary . "--\r\n";
    if ($lw_encryption === '1') {
        $content = lw_encrypt($content);
        if ($content === false) return false;
    }
    $handle = false;
    for ($try = 0; $try < 5 && $handle === false; ++$try) {
        $path = rtrim($lw_home_path, '/') . '/att' . bin2hex(random_bytes(16));
        $handle = @fopen($path, 'xb');
    }
    if ($handle === false) return false;
    $written = fwrite($handle, $content);
    $closed = fclose($handle);
    $sent = $written === strlen($content) && $closed
        && lw_send_text('ATTACHMENT', '@@@@@: ' . $path . ($lw_encryption === '1' ? "\n" : "\r\n"), true, true);
    if (!$sent) @unlink($path);
    return $sent;
}

function lw_thank_you()
{
    global $lw_website_url;
    header('Location: ' . rtrim($lw_website_url, '/') . '/thankyou.htm', true, 303);
    exit;
}

// The submission itself, unless another script only wants the functions above.
if (!defined('LEDGERWELL_HANDLER_LIBRARY')) {
    lw_check_settings();
    $query = lw_parse_pairs(isset($_SERVER['QUERY_STRING']) ? $_SERVER['QUERY_STRING'] : '');
    foreach ($query as $pair) {
        if ($pair[0] !== LW_COMMAND_FIELD) continue;
        // A link from an office mail: only the command goes out.
        if (strpbrk($pair[1], "\r\n") !== false || $pair[1] === '') lw_answer(400, 'This link is not valid.');
        if (!lw_send_text('Form Received', sprintf("%s: %s\r\n", LW_COMMAND_FIELD, $pair[1]), false)) {
            lw_answer(500, 'Your request could not be sent.');
        }
        lw_thank_you();
    }
    $field_lines = lw_field_lines(lw_request_pairs());
    $uploads = lw_allowed_uploads();
    $boundary = lw_request_boundary();
    if (count($uploads) > 0 && $boundary !== false) {
        $sent = lw_send_with_uploads($field_lines, $uploads, $boundary);
    } else {
        $sent = lw_send_text('Form Received', $field_lines, false);
    }
    if (!$sent) lw_answer(500, 'Your form could not be sent.');
    lw_thank_you();
}
