// The one object the QML reaches the logic through, published as the context property
// "backend". Its class name is "backend"; its members are declared in their interface order,
// and their bodies are split by area into backend_*.cpp.
#pragma once

#include <QModelIndex>
#include <QPointF>
#include <QObject>
#include <QString>

class backend : public QObject {
    Q_OBJECT
    Q_PROPERTY(int sidebar_tab READ get_sidebar_tab WRITE set_sidebar_tab NOTIFY sidebar_tab_changed)
    Q_PROPERTY(QString version READ get_version CONSTANT)
    Q_PROPERTY(QObject* tabs READ get_tabs CONSTANT)
    Q_PROPERTY(QObject* collections READ get_collections CONSTANT)
    Q_PROPERTY(QObject* workspaces READ get_workspaces CONSTANT)
    Q_PROPERTY(int current_workspace_index READ get_current_workspace_index WRITE set_current_workspace_index NOTIFY current_workspace_index_changed)
    Q_PROPERTY(int current_environment_index READ get_current_environment_index WRITE set_current_environment_index NOTIFY current_environment_index_changed)
    Q_PROPERTY(QString current_environment_name READ get_current_environment_name NOTIFY current_environment_index_changed)
    Q_PROPERTY(QObject* environments READ get_environments CONSTANT)
    Q_PROPERTY(QObject* environment_editor_variables_model READ get_environment_editor_variables_model CONSTANT)
    Q_PROPERTY(QObject* selected_environment_variables_model READ get_selected_environment_variables_model CONSTANT)

public:
    explicit backend(QObject* parent = nullptr);
    ~backend() override;

signals:
    void sidebar_tab_changed(int tab);
    void theme_changed(int theme);
    void collectionImportFinished(bool success, QString message);
    void collectionExportFinished(bool success, QString message);
    void environmentImportFinished(bool success, QString message);
    void environmentExportFinished(bool success, QString message);
    void current_workspace_index_changed(int index);
    void current_environment_index_changed(int index);
    // A file could not be written: the first failure of a run of failed saves of
    // collections.json or config.json, with the logged line saying why.
    void saveFailed(QString message);

public slots:
    // Settings and getters (backend_settings.cpp).
    int get_sidebar_tab();
    int get_theme();
    void set_theme(int theme);
    int get_timeout_ms();
    void set_timeout_ms(int timeout_ms);
    bool get_follow_redirects();
    void set_follow_redirects(bool follow_redirects);
    QString get_version();
    void set_sidebar_tab(int tab);
    QObject* get_tabs();
    QObject* get_collections();
    void open_request_tab();  // backend_tabs.cpp
    QObject* get_workspaces();
    int open_collection_request_tab(QModelIndex collection_item_index);  // backend_tabs.cpp
    int open_collection_tab(QModelIndex collection_index);               // backend_tabs.cpp

    // Request tabs (backend_tabs.cpp), URL and parameters (backend_params.cpp), headers, body,
    // form fields and authorization (backend_request_edit.cpp).
    void close_request_tab(int index);
    void set_request_method(int request_index, int method_index);
    void set_request_url(int request_index, QString url);
    void set_request_active_options_tab(int request_index, int tab_index);
    void set_request_active_response_tab(int request_index, int tab_index);
    void set_request_show_escaped_unicode(int request_index, bool show_escaped_unicode);
    // Where the tab's viewer of a response page (ResponseTab Pretty or Body) was left in its
    // current response; (0, 0) for a new response, or for a row or page without a viewer.
    // Setting it announces nothing: the viewer reads it back when it shows the response again.
    QPointF response_view_position(int request_index, int page);
    void set_response_view_position(int request_index, int page, qreal x, qreal y);
    void close_all_request_tabs();
    void close_other_request_tabs(int request_index);
    void duplicate_request_tab(int request_index);
    void rename_request_tab(int request_index, QString new_name);
    void rename_collection_tab(int tab_index, QString new_name);
    void rename_environment_tab(int tab_index, QString new_name);
    void add_query_param(int request_index);
    void remove_query_param(int request_index, int query_index);
    void toggle_query_param(int request_index, int query_index);
    void update_query_param_key(int request_index, int query_index, QString value);
    void update_query_param_value(int request_index, int query_index, QString value);
    void bulk_edit_query_params(int request_index, QString url);
    void update_path_param_value(int request_index, int path_index, QString value);
    void add_header(int request_index);
    void remove_header(int request_index, int header_index);
    void toggle_header(int request_index, int header_index);
    void update_header_key(int request_index, int header_index, QString value);
    void update_header_value(int request_index, int header_index, QString value);
    void bulk_edit_headers(int request_index, QString url);

    // Collections and their requests (backend_collections.cpp).
    void create_collection(QModelIndex parent, QString name);
    void delete_collection(QModelIndex collection);
    void duplicate_collection(QModelIndex collection);
    void create_collection_request(QModelIndex collection);
    void rename_collection(QModelIndex index, QString name);
    void rename_collection_request(QModelIndex index, QString name);
    void delete_collection_request(QModelIndex request_qindex);
    void duplicate_collection_request(QModelIndex collection);

    // Import and export (backend_import_export.cpp).
    void import_collection(QString file_url);
    void import_environment(QString file_url);
    void export_environment(int environment_index, QString file_url);
    void export_collection(QModelIndex collection_qindex, QString file_url);

    // Saving request tabs into collections, and moves in the tree (backend_collections.cpp).
    bool save_request_tab(int request_index);
    void add_request_to_collection(int request_index, QModelIndex collection_item_index, QString name);
    void drop_collection_into_root(QModelIndex collection_qindex);
    void drop_request_into_collection(QModelIndex source_qindex, QModelIndex dest_qindex);
    void drop_collection_into_collection(QModelIndex source_qindex, QModelIndex dest_qindex);
    void move_collection_to_workspace(QModelIndex collection_qindex, int workspace_index);

    // Sending and cancelling (backend_transfer.cpp).
    void send_request(int request_index);
    void cancel_request(int request_index);

    void set_request_body_type(int request_index, int body_type);
    void set_auth_type(int request_index, int auth_type);
    void set_auth_basic_username(int request_index, QString value);
    void set_auth_basic_password(int request_index, QString value);
    void set_auth_bearer_token(int request_index, QString value);
    void set_auth_bearer_prefix(int tab_index, QString value);
    void set_auth_api_key_key(int request_index, QString value);
    void set_auth_api_key_value(int request_index, QString value);
    void set_auth_api_key_add_to(int request_index, int add_to);
    void add_form_field(int request_index);
    void remove_form_field(int request_index, int field_index);
    void toggle_form_field(int request_index, int field_index);
    void update_form_field_key(int request_index, int field_index, QString key);
    void update_form_field_value(int request_index, int field_index, QString value);
    void update_form_field_content_type(int request_index, int field_index, QString content_type);
    void update_form_field_is_file(int request_index, int field_index, bool is_file);
    void set_request_body_text(int request_index, QString text);
    // `removed` UTF-16 code units of the body text at `position` replaced by `added`, so that a
    // long text is not handed over whole on each edit. False, with nothing changed, when the span
    // lies outside the stored text (the editor then hands over its whole text).
    bool splice_request_body_text(int request_index, int position, int removed, QString added);
    void set_request_body_file(int request_index, QString path);
    void remove_form_field_file(int request_index, int field_index, int file_index);
    void append_form_field_file(int request_index, int field_index, QString path);

    // Workspaces (backend_workspaces.cpp) and environments (backend_environments.cpp).
    void create_workspace(QString name);
    void set_current_workspace_index(int workspace_index);
    int get_current_workspace_index();
    void set_current_environment_index(int environment_index);
    int get_current_environment_index();
    QString get_current_environment_name();
    void rename_workspace(QString name);
    void delete_workspace();
    QObject* get_environments();
    QObject* get_environment_editor_variables_model();
    QObject* get_selected_environment_variables_model();
    void create_environment(QString name);
    void rename_environment(int environment_index, QString name);
    void delete_environment(int environment_index);
    void move_environment_to_workspace(int environment_index, int target_workspace_index);
    int open_environment_tab(int environment_index);
    void set_active_environment(int tab_index);
    void add_env_variable();
    void remove_env_variable(int row);
    void toggle_env_variable(int row);
    void update_env_variable_key(int row, QString key);
    void update_env_variable_value(int row, QString value);
};

// The published instance; nullptr outside the event loop.
extern backend* backend_object;
